package jp.co.dovra.cldc.nxcl12.micro.event;

import com.ombrel.micro.event.AbstractEventThread;

/** Reads the mail agent's events {code, value} (420 remainder, 421 sent) and hands them on. */
public final class MailAgentEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 2;

    /** Receives the events. */
    public interface Dispatcher {
        void mailAgentEvent(int code, int value);
    }

    private final Dispatcher dispatcher;

    public MailAgentEventThread(Dispatcher dispatcher) {
        super(EVENT_INTS);
        this.dispatcher = dispatcher;
    }

    /** It only serves the requests the application made: the program may end without it. */
    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return initEventQueue(EVENT_INTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length >= EVENT_INTS) {
            dispatcher.mailAgentEvent(event[0], event[1]);
        }
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);
}
