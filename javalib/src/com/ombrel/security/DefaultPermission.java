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

    /** 1 allowed, 0 denied, -1 the user would be asked. */
    public static int check(int permission) {
        int state = nativeGetState(permission);
        if ((state & ALLOWED) != 0) {
            return 1;
        }
        if ((state & DENIED) != 0 || (state & REFUSED) != 0) {
            return 0;
        }
        if ((state & BLANKET) != 0 && (state & GRANTED) != 0) {
            return 1;
        }
        return -1;
    }
}
