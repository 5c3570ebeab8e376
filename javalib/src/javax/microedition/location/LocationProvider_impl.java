package javax.microedition.location;

import java.util.Vector;

import com.ombrel.micro.event.ApplicationFailure;

/**
 * The handset's provider. Every instance shares the one native provider (handle_); the
 * native side answers one-shot requests and listener updates as events, which the event
 * thread hands here. Listeners and proximity checks run on a thread of their own, so that
 * a listener may ask for positions itself.
 */
final class LocationProvider_impl extends LocationProvider {
    private static final int EVENT_REQUEST_DONE = 1000;
    private static final int EVENT_REQUEST_CANCELLED = 1002;
    private static final int EVENT_LISTENER_UPDATE = 1003;
    private static final int EVENT_STATE_CHANGED = 1004;

    private static LocationEventThread events;
    private static ListenerThread listenerThread;
    // The one-shot requests waiting for their event, oldest first.
    private static final Vector requests = new Vector();
    // The provider whose listener the native side serves.
    private static LocationProvider_impl listenerOwner;

    // Read by name by finalize().
    private int handle_;
    private LocationListener listener;

    /** A one-shot request waiting for its position. */
    private static final class Request {
        final int handle;
        boolean done;
        boolean cancelled;
        int record;

        Request(int handle) {
            this.handle = handle;
        }
    }

    private LocationProvider_impl(int handle) {
        handle_ = handle;
    }

    static synchronized LocationProvider open(Criteria criteria) throws LocationException {
        if (events == null) {
            events = new LocationEventThread();
            events.startAndWait();
            listenerThread = new ListenerThread();
        }
        int handle = nativeOpenLocationProvider(criteria);
        if (handle == 0 || handle == -1) {
            throw new LocationException("no location provider is in service");
        }
        return new LocationProvider_impl(handle);
    }

    public Location getLocation(int timeout) throws LocationException, InterruptedException {
        if (timeout == 0 || timeout < -1) {
            throw new IllegalArgumentException("timeout");
        }
        Request request = new Request(handle_);
        synchronized (requests) {
            if (nativeGetLocation(handle_, timeout) == 0) {
                throw new LocationException("provider not available");
            }
            requests.addElement(request);
            while (!request.done) {
                requests.wait();
            }
        }
        if (request.cancelled) {
            throw new InterruptedException();
        }
        if (request.record == 0) {
            throw new LocationException("no position could be obtained");
        }
        Location location = new Location(request.record);
        listenerThread.post(null, this, location, 0);
        return location;
    }

    public void setLocationListener(LocationListener listener, int interval, int timeout, int maxAge) {
        if (interval < -1 || (interval != -1 && timeout > interval) || timeout == 0 || timeout < -1 || maxAge == 0
                || maxAge < -1) {
            throw new IllegalArgumentException();
        }
        synchronized (LocationProvider_impl.class) {
            if (listener == null) {
                if (listenerOwner == this) {
                    nativeCancelLocationListener(handle_);
                    listenerOwner = null;
                }
                this.listener = null;
                return;
            }
            if (listenerOwner != null && listenerOwner != this) {
                listenerOwner.listener = null;
            }
            this.listener = listener;
            listenerOwner = this;
            nativeSetLocationListener(handle_, interval, timeout, maxAge);
        }
    }

    public int getState() {
        return nativeGetState(handle_);
    }

    /** Ends every pending getLocation with InterruptedException. */
    public void reset() {
        nativeCancelGetLocation(handle_);
    }

    static void dispatchEvent(int code, int handle, int value) {
        switch (code) {
            case EVENT_REQUEST_DONE:
                completeRequest(handle, value, false);
                break;
            case EVENT_REQUEST_CANCELLED:
                completeRequest(handle, 0, true);
                break;
            case EVENT_LISTENER_UPDATE:
            case EVENT_STATE_CHANGED:
                LocationProvider_impl owner;
                LocationListener target;
                synchronized (LocationProvider_impl.class) {
                    owner = listenerOwner;
                    target = owner == null || owner.handle_ != handle ? null : owner.listener;
                }
                if (code == EVENT_STATE_CHANGED) {
                    if (target != null) {
                        listenerThread.post(target, owner, null, value);
                    }
                    break;
                }
                Location location = value == 0 ? Location.invalid() : new Location(value);
                listenerThread.post(target, owner, location, 0);
                break;
            default:
                break;
        }
    }

    // The oldest waiting request gets a position; a cancellation ends them all.
    private static void completeRequest(int handle, int record, boolean cancelled) {
        synchronized (requests) {
            for (int i = 0; i < requests.size(); i++) {
                Request request = (Request) requests.elementAt(i);
                if (request.handle != handle) {
                    continue;
                }
                requests.removeElementAt(i--);
                request.done = true;
                request.cancelled = cancelled;
                request.record = record;
                if (!cancelled) {
                    break;
                }
            }
            requests.notifyAll();
        }
    }

    /**
     * Calls the listeners and checks the proximity registrations, in the order the positions
     * came, on a thread that ends after a while without work (so that it never keeps a
     * program alive) and starts again with the next one.
     */
    private static final class ListenerThread implements Runnable {
        private static final int IDLE_MILLIS = 2000;
        private final Vector queue = new Vector();
        private boolean running;

        void post(LocationListener listener, LocationProvider provider, Location location, int state) {
            synchronized (queue) {
                queue.addElement(new Object[] {listener, provider, location, new Integer(state)});
                queue.notifyAll();
                if (!running) {
                    running = true;
                    new Thread(this).start();
                }
            }
        }

        public void run() {
            for (;;) {
                Object[] item;
                synchronized (queue) {
                    if (queue.isEmpty()) {
                        try {
                            queue.wait(IDLE_MILLIS);
                        } catch (InterruptedException e) {
                            // ends below when there is still nothing to do
                        }
                    }
                    if (queue.isEmpty()) {
                        running = false;
                        return;
                    }
                    item = (Object[]) queue.elementAt(0);
                    queue.removeElementAt(0);
                }
                try {
                    deliver((LocationListener) item[0], (LocationProvider) item[1], (Location) item[2],
                            ((Integer) item[3]).intValue());
                } catch (Throwable e) {
                    // An Error too: a listener's failure must not end the thread that
                    // delivers every later update.
                    ApplicationFailure.report("Uncaught exception in location listener", e);
                }
            }
        }

        private static void deliver(LocationListener listener, LocationProvider provider, Location location, int state) {
            if (location == null) {
                listener.providerStateChanged(provider, state);
                return;
            }
            if (listener != null) {
                listener.locationUpdated(provider, location);
            }
            LocationProvider.checkProximity(location);
        }
    }

    protected native void finalize();

    private static native int nativeOpenLocationProvider(Criteria criteria);

    private static native int nativeGetState(int handle);

    private static native int nativeGetLocation(int handle, int timeout);

    private static native void nativeCancelGetLocation(int handle);

    private static native void nativeSetLocationListener(int handle, int interval, int timeout, int maxAge);

    private static native void nativeCancelLocationListener(int handle);
}
