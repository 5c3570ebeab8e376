package com.ombrel.security;

/**
 * The MIDP 2.0 permission states of the running application, by index into the
 * permission-name table of its protection domain.
 */
public final class DefaultPermission {
    /** State word bits of a function group. */
    public static final int BLANKET = 0x1;
    public static final int SESSION = 0x2;
    public static final int ONESHOT = 0x4;
    public static final int DENIED = 0x8;
    public static final int GRANTED = 0x10;
    public static final int REFUSED = 0x20;
    public static final int ALLOWED = 0x100;
    public static final int USER = 0x200;

    private DefaultPermission() {
    }

    public static native int nativeGetState(int permission);

    public static native int nativeSetState(int permission, int state);

    public static native int nativeGetInteractionModes(int permission);

    public static native String nativeGetMessage(int permission, String arguments);

    public static native String nativeGetTitle(int permission);

    public static native String nativeGetAlertMessage();

    public static native String nativeGetAlertTitle();

    public static native void nativeGetExclusiveChoices(String[] choices);

    public static native int nativeSetExclusiveChoice(int choice);

    public static native int nativeBeginModifyStates();

    public static native int nativeEndModifyStates();

    public static final int PRIVATE = 0x1000;
    private static final int MODES = BLANKET | SESSION | ONESHOT | DENIED;
    private static final Object LOCK = new Object();

    /** 1 allowed, 0 denied, -1 the user would be asked. */
    public static int check(int permission) {
        int state = nativeGetState(permission);
        if ((state & ALLOWED) != 0) {
            return 1;
        }
        if ((state & DENIED) != 0 || (state & REFUSED) != 0) {
            return 0;
        }
        if ((state & (BLANKET | SESSION)) != 0 && (state & GRANTED) != 0) {
            return 1;
        }
        return -1;
    }

    /**
     * Returns when the running application may use the named permission, asking the user
     * when its state says so; throws SecurityException when it may not. Without loaded
     * permission tables (a run outside the application manager) everything is allowed.
     */
    public static void checkOrAsk(String name) {
        if (PermissionFactory.nativeGetNumPermissions() < 0) {
            return;
        }
        int permission = PermissionFactory.indexOf(name);
        if (permission < 0) {
            throw new SecurityException(name);
        }
        synchronized (LOCK) {
            int known = check(permission);
            if (known == 1) {
                return;
            }
            if (known == 0) {
                throw new SecurityException(name);
            }
            int state = nativeGetState(permission);
            int modes = nativeGetInteractionModes(permission);
            int initial = state & MODES;
            String question = nativeGetMessage(permission, questionArguments());
            int answer = UserConfirmDialog.getDialog().ask(permission, nativeGetTitle(permission), question, modes,
                    initial == 0 ? ONESHOT : initial);
            remember(permission, state, answer);
            if ((answer & UserConfirmDialog.GRANTED) == 0) {
                throw new SecurityException(name);
            }
        }
    }

    /**
     * Keeps an answer as long as its mode says: a one-shot answer is not kept, a session
     * answer lasts until the application ends, "always" and "never" are saved.
     */
    private static void remember(int permission, int state, int answer) {
        int mode = answer & MODES;
        if (mode == ONESHOT) {
            return;
        }
        int kept = USER | mode | (state & PRIVATE);
        if (mode != DENIED) {
            kept |= answer & (UserConfirmDialog.GRANTED | UserConfirmDialog.REFUSED);
        }
        int result = nativeSetState(permission, kept);
        if (result == 1) {
            // A change another group's state restricts: the user is told.
            UserConfirmDialog.getDialog().alert(nativeGetAlertTitle(), nativeGetAlertMessage());
        } else if (result == 2) {
            // Two groups that may not both have it: the user keeps one; without a choice
            // the answer is used this time only.
            String[] choices = new String[2];
            nativeGetExclusiveChoices(choices);
            int choice = UserConfirmDialog.getDialog().choose(nativeGetAlertTitle(), nativeGetAlertMessage(),
                    choices[0], choices[1]);
            if (choice != 0 && choice != 1) {
                return;
            }
            // The first choice names the group whose change was asked for: it keeps it.
            if (nativeSetExclusiveChoice(choice == 0 ? 1 : 0) == 1) {
                UserConfirmDialog.getDialog().alert(nativeGetAlertTitle(), nativeGetAlertMessage());
            }
            nativeEndModifyStates();
            return;
        }
        if (mode == BLANKET || mode == DENIED) {
            nativeEndModifyStates();
        }
    }

    /** The question's %0 and %1: the suite's vendor and name. */
    private static String questionArguments() {
        String vendor = com.ombrel.midlet.AppProperties.getProperty("MIDlet-Vendor");
        String suite = com.ombrel.midlet.AppProperties.getProperty("MIDlet-Name");
        return (vendor == null ? "" : vendor) + "\0" + (suite == null ? "" : suite);
    }
}
