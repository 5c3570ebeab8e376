package com.ombrel.micro.event;

/** Reads the UI queues (GUI toolkit, repaint, MIDP, screen size, display, keys, pointer). */
public final class UiEventThread extends AbstractEventThread {
    private static final int LARGEST_EVENT = 10;

    public UiEventThread() {
        super(LARGEST_EVENT);
    }

    protected int createQueues() {
        return initEventQueue(0);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        UiEventHandler.dispatch(event, length);
    }

    private native int initEventQueue(int unused);

    private native int getNextEvent(int handle, int[] event);
}
