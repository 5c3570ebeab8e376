package jp.co.dovra.cldc.jabwt;

import java.util.Hashtable;
import java.util.Vector;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * The reader of the Bluetooth event queue. A request native queues its work with a
 * caller id; the dispatcher's completion comes back here with that id in its first word
 * ({caller id, event code, status, ...}), and the requesting thread takes it.
 */
public final class AsyncMethodHelper extends AbstractEventThread {
    private static final int LARGEST_EVENT = 24;
    private static final int QUEUE_INTS = 20 * LARGEST_EVENT;

    private static AsyncMethodHelper instance;
    private static int nextId = 1;

    private final Hashtable completed = new Hashtable();

    private AsyncMethodHelper() {
        super(LARGEST_EVENT);
    }

    /** The one reader, started on first use. */
    public static synchronized AsyncMethodHelper getInstance() {
        if (instance == null) {
            instance = new AsyncMethodHelper();
            instance.startAndWait();
        }
        return instance;
    }

    public static synchronized int newCallerId() {
        int id = nextId;
        nextId = nextId == Integer.MAX_VALUE ? 1 : nextId + 1;
        return id;
    }

    /** Waits for the next event of the request with this caller id: its words. */
    public int[] waitFor(int callerId) {
        Integer key = new Integer(callerId);
        synchronized (completed) {
            while (!completed.containsKey(key)) {
                try {
                    completed.wait();
                } catch (InterruptedException e) {
                    // keep waiting: every request completes
                }
            }
            Vector events = (Vector) completed.get(key);
            int[] first = (int[]) events.elementAt(0);
            events.removeElementAt(0);
            if (events.isEmpty()) {
                completed.remove(key);
            }
            return first;
        }
    }

    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return initEventQueue(QUEUE_INTS);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length < 3) {
            return;
        }
        int[] words = new int[length];
        System.arraycopy(event, 0, words, 0, length);
        Integer key = new Integer(words[0]);
        synchronized (completed) {
            Vector events = (Vector) completed.get(key);
            if (events == null) {
                events = new Vector();
                completed.put(key, events);
            }
            events.addElement(words);
            completed.notifyAll();
        }
    }

    private native int initEventQueue(int size);

    private static native int getNextEvent(int handle, int[] event);

    /** The bytes of event words from element offset on, as they lie in memory. */
    public static native byte[] getParamByteArray(int[] event, int offset, int length);
}
