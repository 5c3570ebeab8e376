package com.ombrel.micro.thread;

/**
 * The reader of the VM's native-thread joiner queue: platform worker threads post the
 * completions of native calls there, {handle of the waiting call, 0, result, value},
 * and the Java thread waiting for that handle takes its event.
 */
public class NativeThreadJoinnerEventThread {
    /** Ints of one completion event. */
    public static final int EVENT_INTS = 4;

    private final int eventHandle;

    /** Creates the joiner queue of the VM run and the event thread reading it. */
    public NativeThreadJoinnerEventThread() {
        eventHandle = initEventQueue(EVENT_INTS);
    }

    /** The handle of the event thread registered on the joiner queue. */
    public int getEventHandle() {
        return eventHandle;
    }

    /** A queue of 15 events of eventInts ints; IllegalArgumentException below 1. */
    private native int initEventQueue(int eventInts);
}
