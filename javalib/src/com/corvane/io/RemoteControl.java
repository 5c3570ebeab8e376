package com.corvane.io;

import java.io.IOException;

import jp.co.dovra.cldc.cvcl20.NativeJoinnerThread;

/**
 * The handset's infrared remote control: sends a list of frames and returns the
 * handset's result once they are sent (0 sent, -1 the send was cancelled).
 */
public final class RemoteControl {
    private static final Object lock = new Object();
    // Owners of the joiner queue that no image encoder uses.
    private static int nextHandle = 0x49520001;

    static {
        initializeFieldIndex();
    }

    public RemoteControl() {
    }

    /** Sends the frames; IOException when the handset refuses them. */
    public int send(RemoteControlData[] frames) throws IOException {
        if (frames == null) {
            throw new NullPointerException();
        }
        if (frames.length == 0) {
            throw new IllegalArgumentException("no frames");
        }
        synchronized (lock) {
            int dataBytes = 0;
            for (int i = 0; i < frames.length; ++i) {
                dataBytes += frames[i].dataLength();
            }
            int handle = nextHandle++;
            nativeAllocBuffer(frames.length, dataBytes);
            try {
                NativeJoinnerThread.expect(handle);
                int started = nativeSendData(handle, frames.length, frames);
                if (started < 0) {
                    NativeJoinnerThread.forget(handle);
                    throw new IOException("infrared send refused: " + started);
                }
                return NativeJoinnerThread.await(handle)[0];
            } finally {
                nativeFreeBuffer();
            }
        }
    }

    private static native void initializeFieldIndex();

    private native void nativeAllocBuffer(int count, int dataBytes);

    private native void nativeFreeBuffer();

    private native int nativeSendData(int handle, int count, RemoteControlData[] frames);
}
