package com.ombrel.media;

import java.util.Vector;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.TimeBase;

/**
 * What every player of this library shares: its state, its listeners (who hear their
 * events in order from one delivery thread) and the system time base, the only one the
 * sound chip can follow.
 */
abstract class PlayerBase implements Player {
    protected int state = UNREALIZED;
    protected final Vector listeners = new Vector();

    public int getState() {
        return state;
    }

    public void addPlayerListener(PlayerListener listener) {
        checkOpen();
        if (listener != null && !listeners.contains(listener)) {
            listeners.addElement(listener);
        }
    }

    public void removePlayerListener(PlayerListener listener) {
        checkOpen();
        listeners.removeElement(listener);
    }

    public synchronized void setTimeBase(TimeBase master) throws MediaException {
        checkRealized();
        if (state == STARTED) {
            throw new IllegalStateException("player started");
        }
        if (master != null && master != Manager.getSystemTimeBase()) {
            throw new MediaException("time base not supported");
        }
    }

    public TimeBase getTimeBase() {
        checkRealized();
        return Manager.getSystemTimeBase();
    }

    /** An event for the listeners, delivered after the calls before it. */
    protected void post(String event, Object data) {
        ListenerThread.post(this, listeners, event, data);
    }

    protected void checkOpen() {
        if (state == CLOSED) {
            throw new IllegalStateException("player closed");
        }
    }

    protected void checkRealized() {
        checkOpen();
        if (state == UNREALIZED) {
            throw new IllegalStateException("player not realized");
        }
    }
}
