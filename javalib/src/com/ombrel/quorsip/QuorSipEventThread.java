package com.ombrel.quorsip;

import com.ombrel.io.NativeExtEventThread;

/** The reader of the SIP event queue (events of `size` ints from the SIP layer). */
public class QuorSipEventThread extends NativeExtEventThread {
    public QuorSipEventThread(int size) {
        super(size);
    }

    protected int createQueues() {
        return initEventQueue(size);
    }

    private static native int initEventQueue(int size);
}
