package com.ombrel.wireless.messaging;

import java.util.Hashtable;

import com.ombrel.micro.event.AbstractEventThread;

/** The reader of the messaging queue: events {connection handle, event, value}. */
final class WmaEventThread extends AbstractEventThread {
    private static WmaEventThread instance;
    private static final Hashtable connections = new Hashtable();

    private WmaEventThread() {
        super(3);
    }

    static void register(int handle, MessageConnectionImpl connection) {
        synchronized (connections) {
            connections.put(new Integer(handle), connection);
        }
        synchronized (WmaEventThread.class) {
            if (instance == null) {
                instance = new WmaEventThread();
                instance.startAndWait();
            }
        }
    }

    static void unregister(int handle, MessageConnectionImpl connection) {
        synchronized (connections) {
            Integer key = new Integer(handle);
            if (connections.get(key) == connection) {
                connections.remove(key);
            }
        }
    }

    /** It serves the connections the program opened; it does not keep the program alive. */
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
        if (length < 3) {
            return;
        }
        MessageConnectionImpl connection;
        synchronized (connections) {
            connection = (MessageConnectionImpl) connections.get(new Integer(event[0]));
        }
        if (connection != null) {
            connection.event(event[1], event[2]);
        }
    }

    private static native int initEventQueue(int unused);

    private static native int getNextEvent(int handle, int[] event);
}
