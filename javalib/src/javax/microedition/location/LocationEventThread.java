package javax.microedition.location;

import com.ombrel.io.NativeExtEventThread;

/** Reads the location events {code, provider, value} and hands them to the providers. */
final class LocationEventThread extends NativeExtEventThread {
    static final int EVENT_INTS = 3;

    LocationEventThread() {
        super(EVENT_INTS);
    }

    protected int createQueues() {
        return initEventQueue(EVENT_INTS);
    }

    protected boolean keepsProgramAlive() {
        return false;
    }

    protected void handleEvent(int[] event, int length) {
        if (length >= EVENT_INTS) {
            LocationProvider_impl.dispatchEvent(event[0], event[1], event[2]);
        }
    }

    private native int initEventQueue(int eventInts);
}
