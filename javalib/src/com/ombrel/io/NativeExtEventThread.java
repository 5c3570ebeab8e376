package com.ombrel.io;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * A general event thread for native extensions: its queue takes events of at most
 * `size` ints, and the queue's id (where native code posts) is in nativeEventQueueID once
 * the thread runs. Subclasses handle the events.
 */
public class NativeExtEventThread extends AbstractEventThread {
    protected int nativeEventQueueID = -1;
    protected final int size;

    public NativeExtEventThread(int size) {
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

    /** One event of the queue; the default drops it. */
    protected void handleEvent(int[] event, int length) {
    }

    private native int initEventQueue(int size);

    private static native int getNextEvent(int handle, int[] event);
}
