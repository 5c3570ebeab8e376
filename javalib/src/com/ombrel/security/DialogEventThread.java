package com.ombrel.security;

import com.ombrel.micro.event.AbstractEventThread;
import com.ombrel.micro.event.UiEventListener;

/**
 * Reads the queues of a confirmation dialog that owns the input: while the dialog holds
 * it, the host posts keys, pointer events, GUI events, repaints and screen sizes here
 * instead of into the application's UI queues. One thread per run, started by the first
 * dialog; its events go to the dialog shown at the time.
 */
public final class DialogEventThread extends AbstractEventThread {
    private static final int LARGEST_EVENT = 10;

    private static DialogEventThread thread;
    private static UiEventListener listener;

    private DialogEventThread() {
        super(LARGEST_EVENT);
    }

    /** Starts the thread once per run and waits until its queues exist. */
    public static synchronized void ensureStarted() {
        if (thread == null) {
            thread = new DialogEventThread();
            thread.startAndWait();
        }
    }

    /** The dialog that takes the events; null drops them. */
    public static void setListener(UiEventListener l) {
        listener = l;
    }

    protected int createQueues() {
        return initEventQueue(0);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        UiEventListener l = listener;
        if (l != null) {
            l.handleUiEvent(event, length);
        }
    }

    private native int initEventQueue(int unused);

    private native int getNextEvent(int handle, int[] event);
}
