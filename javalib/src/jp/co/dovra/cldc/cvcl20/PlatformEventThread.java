package jp.co.dovra.cldc.cvcl20;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * The second class library's handset events {code, value}: calls (300-303, 321 the end of
 * an interruption) while resident events are on, the fold (330) while body-open events
 * are on; and the telephony texts behind them, fetched by a query and then read.
 */
public final class PlatformEventThread extends AbstractEventThread {
    private static final int EVENT_INTS = 2;

    /** Receives the events. */
    public interface Listener {
        void platformEvent(int code, int value);
    }

    private static PlatformEventThread thread;
    private static Listener listener;

    private PlatformEventThread() {
        super(EVENT_INTS);
    }

    /** Starts the thread once per run and waits until its queue exists. */
    public static synchronized void ensureStarted() {
        if (thread == null) {
            thread = new PlatformEventThread();
            thread.startAndWait();
        }
    }

    public static void setListener(Listener l) {
        listener = l;
    }

    protected int createQueues() {
        return initEventQueue(EVENT_INTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        Listener l = listener;
        if (l != null && length >= EVENT_INTS) {
            l.platformEvent(event[0], event[1]);
        }
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);

    public static native void residentEventActived(boolean on);

    public static native void bodyOpenEventActived(boolean on);

    /** Fetches the calling party's name and number: the device's result. */
    public static native int nativeGetCallingInfo(int unused);

    public static native String nativeGetCallingName();

    public static native String nativeGetCallingNumber();

    /** Fetches what was received (which: the device's kind of message): the device's result. */
    public static native int nativeGetReceivedInfo(int which);

    public static native String nativeGetReceivedName();

    public static native String nativeGetReceivedAddr();

    public static native int nativeGetReceivedDetail();

    /** Fetches the comment of a scheduled alarm: the device's result. */
    public static native int nativeGetAlarmInfo(int which);

    public static native String nativeGetAlarmComment();

    /** Ends the run: the thread met a Throwable it cannot hand on. */
    static native void systemExit();
}
