package jp.co.dovra.cldc.cvcl20;

import com.ombrel.micro.event.AbstractEventThread;
import java.util.Hashtable;

/**
 * Reads the CVCL joiner queue, where the handset's workers post the completions of their
 * jobs ({code, owner, result, value}), and hands each to the Java thread waiting for
 * that owner.
 */
public class NativeJoinnerThread extends AbstractEventThread {
    /** The completion of an image encoding: owner = the encoder, value = the byte count. */
    public static final int ENCODE_DONE = 101;

    private static final int EVENT_INTS = 4;
    private static final Object WAITING = new Object();
    private static final Object lock = new Object();
    // Owner -> WAITING, or the completion's {result, value} once it came.
    private static final Hashtable calls = new Hashtable();
    private static NativeJoinnerThread reader;

    private NativeJoinnerThread() {
        super(EVENT_INTS);
    }

    /** Registers a wait for the next completion of the owner; the reader runs from now on. */
    public static void expect(int owner) {
        synchronized (lock) {
            if (reader == null) {
                reader = new NativeJoinnerThread();
                reader.startAndWait();
            }
            calls.put(new Integer(owner), WAITING);
        }
    }

    /** Forgets a wait whose job never started. */
    public static void forget(int owner) {
        synchronized (lock) {
            calls.remove(new Integer(owner));
        }
    }

    /** Waits for the completion that expect registered: {result, value}. */
    public static int[] await(int owner) {
        Integer key = new Integer(owner);
        synchronized (lock) {
            Object state;
            while ((state = calls.get(key)) == WAITING) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    // the worker reports in any case: keep waiting for it
                }
            }
            calls.remove(key);
            return state == null ? new int[] {-1, 0} : (int[]) state;
        }
    }

    /** It serves the jobs of other threads; it does not keep the program alive. */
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
        if (length < EVENT_INTS) {
            return;
        }
        Integer key = new Integer(event[1]);
        synchronized (lock) {
            if (calls.get(key) == WAITING) {
                calls.put(key, new int[] {event[2], event[3]});
                lock.notifyAll();
            }
        }
    }

    private native int initEventQueue(int eventInts);

    private native int getNextEvent(int handle, int[] event);
}
