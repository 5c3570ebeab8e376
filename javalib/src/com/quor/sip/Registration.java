package com.quor.sip;

/** The handset's SIP registration: 0 not registered, 1 in between, 2 registered. */
public class Registration {
    public static final int NOT_REGISTERED = 0;
    public static final int REGISTERING = 1;
    public static final int REGISTERED = 2;

    private Registration() {
    }

    public static int getStatus() {
        return nativeGetStatus();
    }

    /** Asks the SIP layer to register; 0, or -20000 when it cannot. */
    public static int register() {
        return nativeRegister();
    }

    private static native int nativeGetStatus();

    private static native int nativeRegister();
}
