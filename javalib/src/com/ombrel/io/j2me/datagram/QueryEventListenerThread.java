package com.ombrel.io.j2me.datagram;

import com.ombrel.io.NativeExtEventThread;

/**
 * The reader of the host-name query queue: each answer of the datagram tasks is one int,
 * 1 when the name resolved and 0 when it did not.
 */
final class QueryEventListenerThread extends NativeExtEventThread {
    private static final int QUEUE_EVENTS = 2;
    private static final int EVENT_SIZE = 1;

    private boolean answered;
    private boolean resolved;

    QueryEventListenerThread() {
        super(EVENT_SIZE);
    }

    /** It answers the questions of the connections; it does not keep the program alive. */
    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return initNativeEventQueue(QUEUE_EVENTS, EVENT_SIZE);
    }

    protected synchronized void handleEvent(int[] event, int length) {
        resolved = event[0] == 1;
        answered = true;
        notifyAll();
    }

    /** Forgets an earlier answer before a new question is asked. */
    synchronized void expect() {
        answered = false;
    }

    /** Waits for the answer to the question asked since expect(). */
    synchronized boolean await() {
        while (!answered) {
            try {
                wait();
            } catch (InterruptedException e) {
                return false;
            }
        }
        return resolved;
    }

    private static native int initNativeEventQueue(int count, int eventSize);
}
