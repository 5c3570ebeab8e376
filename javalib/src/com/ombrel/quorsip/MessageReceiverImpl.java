package com.ombrel.quorsip;

/** The one SIP message receiver of the handset (-1 while none is open). */
public class MessageReceiverImpl {
    private MessageReceiverImpl() {
    }

    /** Opens the receiver: its handle, or -1 when one is open already or none can be had. */
    public static int open() {
        return nativeOpen();
    }

    public static int close() {
        return nativeClose(0);
    }

    public static int getHandle() {
        return nativeGetHandle(0);
    }

    private static native int nativeOpen();

    private static native int nativeClose(int unused);

    private static native int nativeGetHandle(int unused);
}
