package jp.co.dovra.cldc.nxcl12.micro.event;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * Reads the handset's platform events {type, value, interrupting} (calls, mail, alarms,
 * fold, memory card, speaker, data updates; 321 ends an interruption) and hands them to
 * the dispatcher.
 */
public final class PlatformEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 3;

    private final PlatformEventDispatcher dispatcher;

    PlatformEventThread(PlatformEventDispatcher dispatcher) {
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
        if (length >= 2) {
            dispatcher.platformEvent(event[0], event[1]);
        }
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);
}
