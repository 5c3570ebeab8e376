package com.ombrel.micro.event;

import com.ombrel.media.HandlerPlayer;

/** Reads the media event queue ({player, media type, code, data, data}) for the players. */
public final class MediaEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 5;
    private static final int QUEUE_EVENTS = 32;

    public MediaEventThread() {
        super(EVENT_INTS);
    }

    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return initEventQueue(QUEUE_EVENTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length >= EVENT_INTS) {
            HandlerPlayer.dispatch(event[0], event[1], event[2], event[4]);
        }
    }

    private native int initEventQueue(int events);

    private native int getNextEvent(int handle, int[] event);
}
