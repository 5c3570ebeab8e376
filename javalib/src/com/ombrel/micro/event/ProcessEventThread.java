package com.ombrel.micro.event;

/** Reads the process events of the VM host: pause, resume, destroy and manager requests. */
public final class ProcessEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 2;

    public ProcessEventThread() {
        super(EVENT_INTS);
    }

    protected int createQueues() {
        return initEventQueue(EVENT_INTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        ProcessEventHandler.handle(event[0], event[1]);
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);

    public static native boolean isBackwardCompatibleZ4();
}
