package com.quor.sip;

/** The handset's SIP registration: 0 not registered, 1 in between, 2 registered. */
public class Registration {
    public static final int NOT_REGISTERED = 0;
    public static final int REGISTERING = 1;
    public static final int REGISTERED = 2;

    private static RegistrationListener listener;

    private Registration() {
    }

    public static int getStatus() {
        return nativeGetStatus();
    }

    /** Asks the SIP layer to register; 0, or -20000 when it cannot. */
    public static int register() {
        return nativeRegister();
    }

    /** The listener told of registration changes (null for none). */
    public static synchronized void setRegistrationListener(RegistrationListener l) {
        listener = l;
        if (l != null) {
            MessageReceiver.startEvents();
        }
    }

    static void changed(int status) {
        RegistrationListener l;
        synchronized (Registration.class) {
            l = listener;
        }
        if (l != null) {
            l.registrationChanged(status);
        }
    }

    private static native int nativeGetStatus();

    private static native int nativeRegister();
}
