package jp.co.dovra.cldc.nxcl12.micro.event;

import com.nuvix.system.PlatformEventHandler;

/**
 * Hands the platform events to the application's handler. The reading thread starts with
 * the first handler, so that events are queued only once someone listens.
 */
public final class PlatformEventDispatcher {
    private static PlatformEventDispatcher instance;

    private PlatformEventThread thread;
    private PlatformEventHandler handler;

    private PlatformEventDispatcher() {
    }

    public static synchronized PlatformEventDispatcher getInstance() {
        if (instance == null) {
            instance = new PlatformEventDispatcher();
        }
        return instance;
    }

    /** The application's handler; null stops the delivery (the thread keeps reading). */
    public synchronized void setHandler(PlatformEventHandler h) {
        handler = h;
        if (h != null && thread == null) {
            thread = new PlatformEventThread(this);
            thread.startAndWait();
        }
    }

    void platformEvent(int type, int value) {
        PlatformEventHandler h;
        synchronized (this) {
            h = handler;
        }
        if (h != null) {
            h.handlePlatformEvent(type, value);
        }
    }
}
