package jp.co.dovra.cldc.nxcl12.micro.event;

import com.ombrel.micro.event.AbstractEventThread;

/** Reads the microphone's events {code, value} (500-511) and hands them to the dispatcher. */
public final class MicControlEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 2;

    /** Receives the events. */
    public interface Dispatcher {
        void micControlEvent(int code, int value);
    }

    private final Dispatcher dispatcher;

    public MicControlEventThread(Dispatcher dispatcher) {
        super(EVENT_INTS);
        this.dispatcher = dispatcher;
    }

    protected int createQueues() {
        return initEventQueue(EVENT_INTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length >= EVENT_INTS) {
            dispatcher.micControlEvent(event[0], event[1]);
        }
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);
}
