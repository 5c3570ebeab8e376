package jp.co.dovra.cldc.micro.event;

import java.util.Hashtable;

import com.ombrel.micro.event.AbstractEventThread;

/**
 * Reads the events of every connection kind from the VM's six connection queues, in
 * posting order. An event is {kind, porting handle, values...}; it goes to the listener
 * registered for that kind and handle (HTTP: the connection's event target).
 */
public final class ConnectionEventThread extends AbstractEventThread {
    public static final int KIND_SOCKET = 1;
    public static final int KIND_SERVER_SOCKET = 2;
    public static final int KIND_SECURE_SOCKET = 3;
    public static final int KIND_UDP = 4;
    public static final int KIND_SERIAL = 5;
    public static final int KIND_HTTP = 6;

    private static ConnectionEventThread instance;

    private final Hashtable listeners = new Hashtable();

    private ConnectionEventThread() {
        super(nativeMaxSize());
    }

    /** The thread of this VM run, started on first use. */
    public static synchronized ConnectionEventThread getInstance() {
        if (instance == null) {
            instance = new ConnectionEventThread();
            instance.startAndWait();
        }
        return instance;
    }

    public void addListener(int kind, int handle, ConnectionEventListener listener) {
        listeners.put(key(kind, handle), listener);
    }

    public void removeListener(int kind, int handle) {
        listeners.remove(key(kind, handle));
    }

    /** Removes the listener only while it is the one registered (a handle may be in use again). */
    public void removeListener(int kind, int handle, ConnectionEventListener listener) {
        synchronized (listeners) {
            Long key = key(kind, handle);
            if (listeners.get(key) == listener) {
                listeners.remove(key);
            }
        }
    }

    protected boolean keepsProgramAlive() {
        return false;
    }

    protected int createQueues() {
        return initEventQueue(0);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length < 2) {
            return;
        }
        ConnectionEventListener listener = (ConnectionEventListener) listeners.get(key(event[0], event[1]));
        if (listener != null) {
            int[] values = new int[length - 2];
            System.arraycopy(event, 2, values, 0, values.length);
            listener.connectionEvent(values, values.length);
        }
    }

    private static Long key(int kind, int handle) {
        return new Long(((long) kind << 32) | (handle & 0xFFFFFFFFL));
    }

    private static native int initEventQueue(int unused);

    private static native int nativeMaxSize();

    private static native int getNextEvent(int handle, int[] event);
}
