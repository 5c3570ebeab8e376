package com.ombrel.micro.event;

import java.util.Hashtable;

/**
 * The reader of the connection event queues (sockets, server sockets, datagrams, serial
 * ports, HTTP, secure sockets): one thread, started by the first connection, that hands
 * each event {kind, porting handle, code, values...} to the listener registered for its
 * kind and handle.
 */
public final class ConnectionEventThread extends AbstractEventThread {
    private static ConnectionEventThread instance;
    private static final Hashtable listeners = new Hashtable();

    private ConnectionEventThread() {
        super(nativeMaxSize());
    }

    /** Registers the listener of a connection, starting the thread the first time. */
    public static void register(int kind, int handle, ConnectionEventListener listener) {
        synchronized (listeners) {
            listeners.put(key(kind, handle), listener);
        }
        ConnectionEventThread thread;
        synchronized (ConnectionEventThread.class) {
            if (instance == null) {
                instance = new ConnectionEventThread();
                instance.startAndWait();
            }
            thread = instance;
        }
    }

    /** Removes the listener when it is still the one registered. */
    public static void unregister(int kind, int handle, ConnectionEventListener listener) {
        synchronized (listeners) {
            Integer key = key(kind, handle);
            if (listeners.get(key) == listener) {
                listeners.remove(key);
            }
        }
    }

    private static Integer key(int kind, int handle) {
        return new Integer((kind << 16) | (handle & 0xFFFF));
    }

    protected int createQueues() {
        return initEventQueue(0);
    }

    protected int readEvent(int handle, int[] event) {
        return getNextEvent(handle, event);
    }

    protected void dispatch(int[] event, int length) {
        if (length < 3) {
            return;
        }
        ConnectionEventListener listener;
        synchronized (listeners) {
            listener = (ConnectionEventListener) listeners.get(key(event[0], event[1]));
        }
        if (listener != null) {
            int[] copy = new int[length];
            System.arraycopy(event, 0, copy, 0, length);
            listener.connectionEvent(copy);
        }
    }

    private static native int initEventQueue(int unused);

    /** The size in ints of the largest connection event. */
    public static native int nativeMaxSize();

    private static native int getNextEvent(int handle, int[] event);
}
