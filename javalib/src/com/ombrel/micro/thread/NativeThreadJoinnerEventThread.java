package com.ombrel.micro.thread;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * The reader of the VM's native-thread joiner queue: platform worker threads post the
 * completions of native calls there, {handle of the waiting call, 0, result, value},
 * and this thread hands each to the Java thread waiting for that handle
 * (NativeThreadJoinner).
 */
public class NativeThreadJoinnerEventThread extends AbstractEventThread {
    /** Ints of one completion event. */
    public static final int EVENT_INTS = 4;

    private final int eventHandle;

    /** Creates the joiner queue of the VM run; start() runs the thread reading it. */
    public NativeThreadJoinnerEventThread() {
        super(EVENT_INTS);
        eventHandle = initEventQueue(EVENT_INTS);
    }

    /** The handle of the event thread registered on the joiner queue. */
    public int getEventHandle() {
        return eventHandle;
    }

    /** It serves the native calls of other threads; it does not keep the program alive. */
    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return eventHandle;
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length >= EVENT_INTS) {
            NativeThreadJoinner.complete(event[0], event[2], event[3]);
        }
    }

    /** A queue of 15 events of eventInts ints; IllegalArgumentException below 1. */
    private native int initEventQueue(int eventInts);

    private static native int getNextEvent(int handle, int[] event);
}
