package com.ombrel.io;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.util.Vector;

import jp.co.dovra.cldc.micro.event.ConnectionEventListener;
import jp.co.dovra.cldc.micro.event.ConnectionEventThread;

/**
 * The events of one connection as they arrive from the connection event thread, and
 * the waits of the calls that queued a blocking step: a call queues its step, then
 * takes the first event of that step's code.
 */
public class ConnectionMailbox implements ConnectionEventListener {
    private final int kind;
    private final int handle;
    private final Vector events = new Vector();
    private boolean closed;

    public ConnectionMailbox(int kind, int handle) {
        this.kind = kind;
        this.handle = handle;
        ConnectionEventThread.getInstance().addListener(kind, handle, this);
    }

    /** The values after kind and handle; kept whole, {kind, handle, code, values...}. */
    public synchronized void connectionEvent(int[] values, int length) {
        int[] event = new int[length + 2];
        event[0] = kind;
        event[1] = handle;
        System.arraycopy(values, 0, event, 2, length);
        events.addElement(event);
        notifyAll();
    }

    /** Waits for the first event with the code; InterruptedIOException once closed. */
    public synchronized int[] await(int code) throws IOException {
        for (;;) {
            for (int i = 0; i < events.size(); i++) {
                int[] event = (int[]) events.elementAt(i);
                if (event[2] == code) {
                    events.removeElementAt(i);
                    return event;
                }
            }
            if (closed) {
                throw new InterruptedIOException("Connection closed");
            }
            try {
                wait();
            } catch (InterruptedException e) {
                throw new InterruptedIOException();
            }
        }
    }

    /** After a queued close (queued true), waits for its event; then finishes. */
    public void closeWith(boolean queued, int code) throws IOException {
        try {
            if (queued) {
                await(code);
            }
        } finally {
            finish();
        }
    }

    /** Ends every wait and stops listening (after the connection's last event). */
    public synchronized void finish() {
        closed = true;
        notifyAll();
        ConnectionEventThread.getInstance().removeListener(kind, handle, this);
    }
}
