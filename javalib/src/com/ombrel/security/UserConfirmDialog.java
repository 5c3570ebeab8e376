package com.ombrel.security;

/**
 * The permission question on the handset's screen. The implementation class is the one
 * the VM names; it takes the input while it asks, so keys reach the question and not
 * the application.
 */
public abstract class UserConfirmDialog {
    /** Answer bits beside the interaction mode: the user allowed or refused. */
    public static final int GRANTED = 0x10;
    public static final int REFUSED = 0x20;

    private static UserConfirmDialog dialog;

    protected UserConfirmDialog() {
    }

    /** The dialog of this VM run. */
    public static synchronized UserConfirmDialog getDialog() {
        if (dialog == null) {
            try {
                dialog = (UserConfirmDialog) Class.forName(nativeGetDialog()).newInstance();
            } catch (Exception e) {
                throw new SecurityException("no permission dialog");
            }
        }
        return dialog;
    }

    /**
     * Asks whether permission n may be used and waits for the answer: the interaction
     * mode of the answer (BLANKET, SESSION, ONESHOT or DENIED of DefaultPermission)
     * together with GRANTED or REFUSED.
     */
    public abstract int ask(int permission, String title, String question, int modes, int initialMode);

    /** Shows a notice with an OK command and waits until it is taken. */
    public abstract void alert(String title, String message);

    /** Offers two mutually exclusive choices: 0 or 1, -1 when cancelled. */
    public abstract int choose(String title, String message, String first, String second);

    protected static native String nativeGetDialog();

    /** Key, pointer and toolkit events go to the dialog's queues from now on. */
    protected static native void obtainEventQueue();

    protected static native void releaseEventQueue();

    protected static native boolean nativeIsInterruption(int state);

    protected static native int nativeGetAppState();

    protected static native void nativeRequestAppResume();

    /** 2 inside startApp, 3 inside pauseApp, 4 inside destroyApp, 0 elsewhere. */
    protected static native int nativeIsAppStateCallback();

    protected static native void nativeFatalError();
}
