package com.ombrel.micro.event;

/**
 * A Java thread that reads one VM event queue (or a set of queue groups): it makes its
 * queues once, then waits until an event is there, reads it and hands it on. The
 * waiting happens in the VM: the thread is suspended until a post wakes it.
 */
public abstract class AbstractEventThread extends Thread {
    private final int[] event;
    private int handle;
    private volatile boolean ready;

    protected AbstractEventThread(int largestEvent) {
        event = new int[largestEvent];
    }

    /** Makes the queues; the reader's handle. */
    protected abstract int createQueues();

    /** The next event into the array: its length, 0 when none. */
    protected abstract int readEvent(int handle, int[] event);

    protected abstract void dispatch(int[] event, int length);

    /** True once the queues exist, so posts are taken. */
    public boolean isReady() {
        return ready;
    }

    /** Starts the thread and yields until its queues exist. */
    public void startAndWait() {
        start();
        while (!ready) {
            Thread.yield();
        }
    }

    /**
     * False for a reader that only serves what other threads started (connections): the
     * program then ends when its own threads have ended, without waiting for this one.
     */
    protected boolean keepsProgramAlive() {
        return true;
    }

    public void run() {
        if (!keepsProgramAlive()) {
            markServiceThread();
        }
        handle = createQueues();
        ready = true;
        for (;;) {
            waitNextEvent(handle);
            int length = readEvent(handle, event);
            if (length > 0) {
                try {
                    dispatch(event, length);
                } catch (Throwable e) {
                    ApplicationFailure.report("Uncaught exception in event thread", e);
                }
            }
        }
    }

    /** True when an event is there; otherwise waits and answers false once one came. */
    protected static native boolean waitNextEvent(int handle);

    private static native void markServiceThread();
}
