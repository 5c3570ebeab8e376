package com.nuvix.io;

import com.ombrel.micro.thread.NativeThreadJoinner;
import java.io.IOException;

/**
 * The handset's infrared remote control: sends frames one after the other. The frames'
 * data arrays stay pinned until the sender has reported the end of the send.
 */
public final class RemoteControl {
    private static final Object lock = new Object();

    private RemoteControl() {
    }

    /**
     * Sends the frames and returns once they are sent: the sender's result (0 sent). A
     * send the handset refuses (no infrared port, for one) gives IOException.
     */
    public static int send(RemoteControlData[] frames) throws IOException, InterruptedException {
        if (frames == null) {
            throw new NullPointerException();
        }
        if (frames.length == 0) {
            throw new IllegalArgumentException("no frames");
        }
        synchronized (lock) {
            nativeDataCount(frames.length);
            try {
                for (int i = 0; i < frames.length; ++i) {
                    nativeSetData(i, frames[i].parameters(), frames[i].data());
                }
                int handle = NativeThreadJoinner.newHandle();
                int started = nativeSend(frames.length, handle);
                if (started < 0) {
                    NativeThreadJoinner.release(handle);
                    throw new IOException("infrared send refused: " + started);
                }
                return NativeThreadJoinner.waitFor(handle)[0];
            } finally {
                nativeUnlock();
            }
        }
    }

    /** Ends a send under way; its caller then gets the sender's result. */
    public static void stop() {
        nativeStop();
    }

    private static native void nativeDataCount(int count);

    private static native void nativeSetData(int index, int[] parameters, byte[] data);

    private static native int nativeSend(int count, int handle);

    private static native void nativeStop();

    private static native void nativeUnlock();
}
