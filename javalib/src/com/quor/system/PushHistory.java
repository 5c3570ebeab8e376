package com.quor.system;

import com.ombrel.quorsip.StoredSipRequestImpl;

/** The SIP push requests stored for the running application. */
public class PushHistory {
    static {
        nativeInitialize();
    }

    private PushHistory() {
    }

    /** The push request that launched the application, or null. */
    public static StoredSipRequest getRequest() {
        return nativeGetRequest();
    }

    /** The latest request stored for the application, or null. */
    public static StoredSipRequest getLatestRequest() {
        return nativeGetLatestRequest();
    }

    private static native void nativeInitialize();

    private static native StoredSipRequestImpl nativeGetRequest();

    private static native StoredSipRequestImpl nativeGetLatestRequest();
}
