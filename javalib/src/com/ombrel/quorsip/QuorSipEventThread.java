package com.ombrel.quorsip;

import com.ombrel.micro.event.AbstractEventThread;

/** The reader of the SIP event queue (events of `size` ints from the SIP layer). */
public class QuorSipEventThread extends AbstractEventThread {
    private final int size;

    public QuorSipEventThread(int size) {
        super(size);
        this.size = size;
    }

    protected int createQueues() {
        return initEventQueue(size);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        handleEvent(event, length);
    }

    /** One SIP event; the default drops it. */
    protected void handleEvent(int[] event, int length) {
    }

    private static native int initEventQueue(int size);

    private static native int getNextEvent(int handle, int[] event);
}
