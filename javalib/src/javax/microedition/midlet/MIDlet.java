package javax.microedition.midlet;

import com.ombrel.micro.event.ApplicationFailure;
import com.ombrel.micro.event.ProcessEventHandler;
import com.ombrel.micro.event.ProcessEventThread;
import com.ombrel.micro.event.UiEventThread;

/**
 * A MIDlet. The VM host starts "javax.microedition.midlet.MIDlet" as the main class
 * with the MIDlet's class name (or the MIDlet selector's) as its argument; main starts
 * the event threads, creates the MIDlet and starts it. Pause, resume and destroy then
 * come as process events from the host and reach the MIDlet here.
 *
 * A pause pauses an active MIDlet (pauseApp) and then suspends the VM; resume resumes the
 * VM and then the MIDlet (startApp); destroy calls destroyApp(true) and stops the VM (exit
 * code 1). Under vmrun, with no host, only the MIDlet runs, and a reader of the UI
 * events serves what it posts itself (callSerially, repaints).
 */
public abstract class MIDlet {
    private static final int CREATED = 0;
    private static final int ACTIVE = 1;
    private static final int PAUSED = 2;
    private static final int DESTROYED = 3;

    private static MIDlet current;
    private static boolean failureNoted;
    private int _state = CREATED;

    protected MIDlet() {
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    /** The MIDlet has ended: the run ends with it. */
    public final void notifyDestroyed() {
        _state = DESTROYED;
        nativeNotifyAppStopped(false);
        nativeSystemExit(0);
    }

    /** The MIDlet has paused itself: the host is told and suspends the VM. */
    public final void notifyPaused() {
        if (_state != ACTIVE) {
            return;
        }
        _state = PAUSED;
        nativeNotifyAppSuspended(false, true);
    }

    public final String getAppProperty(String key) {
        return nativeGetAppProperty(key);
    }

    /** Asks the host to make the paused MIDlet active again. */
    public final void resumeRequest() {
        notifyResumeEvent(true);
    }

    /**
     * Hands the URL to the handset. The handset shows the request while the application
     * goes on, so the application need not exit first: the answer is false. A URL whose
     * scheme the handset cannot handle gives ConnectionNotFoundException; the empty URL
     * cancels nothing and answers false.
     */
    public final boolean platformRequest(String url) throws javax.microedition.io.ConnectionNotFoundException {
        if (nativePlatformRequest(url == null ? "" : url) <= 0) {
            throw new javax.microedition.io.ConnectionNotFoundException("no handler for " + url);
        }
        return false;
    }

    /**
     * 1 allowed, 0 denied, -1 unknown (the user would be asked), from the permission
     * tables of the application's protection domain; a name the domain does not know is
     * denied. Without loaded tables (a run outside the application manager) the answer
     * is unknown.
     */
    public final int checkPermission(String permission) {
        if (permission == null) {
            throw new NullPointerException();
        }
        if (com.ombrel.security.PermissionFactory.nativeGetNumPermissions() < 0) {
            return -1;
        }
        int index = com.ombrel.security.PermissionFactory.indexOf(permission);
        return index < 0 ? 0 : com.ombrel.security.DefaultPermission.check(index);
    }

    /** Starts (or restarts) a MIDlet: the first start of a run reports it started. */
    final void start() {
        current = this;
        nativeNotifyAppResumed(false);
        _state = ACTIVE;
        startAppWrap();
    }

    /**
     * The host's pause: true when the MIDlet was active and has been paused (a pauseApp
     * that throws ends the run instead).
     */
    final boolean pause() {
        if (_state != ACTIVE) {
            return false;
        }
        pauseAppWrap();
        _state = PAUSED;
        nativeNotifyAppSuspended(false, false);
        return true;
    }

    final void resume() {
        if (_state != PAUSED) {
            return;
        }
        nativeNotifyAppResumed(false);
        _state = ACTIVE;
        startAppWrap();
    }

    final void destroy() {
        if (_state == DESTROYED) {
            return;
        }
        _state = DESTROYED;
        destroyAppWrap();
        nativeNotifyAppStopped(false);
    }

    /*
     * Every life-cycle call of the MIDlet goes through one of the three wrappers below;
     * the permission question recognises them by name on the calling thread's stack.
     * Each catches every Throwable, Errors included, so that no failure of the MIDlet
     * leaves the handset waiting for a state it will never reach.
     */

    /**
     * A MIDlet that refuses to start (MIDletStateChangeException) ends quietly; one whose
     * startApp fails with any other Throwable is destroyed at once and the manager says why.
     */
    private void startAppWrap() {
        try {
            startApp();
        } catch (MIDletStateChangeException e) {
            destroy();
            nativeSystemExit(0);
        } catch (Throwable e) {
            endAfterFailure("startApp", e);
        }
    }

    /** A MIDlet whose pauseApp throws is destroyed, as one whose startApp throws. */
    private void pauseAppWrap() {
        try {
            pauseApp();
        } catch (Throwable e) {
            endAfterFailure("pauseApp", e);
        }
    }

    /** An unconditional destroy ends the MIDlet whatever destroyApp answers or throws. */
    private void destroyAppWrap() {
        try {
            destroyApp(true);
        } catch (MIDletStateChangeException e) {
            // The MIDlet may not refuse an unconditional destroy.
        } catch (Throwable e) {
            noteFailure("destroyApp", e);
        }
    }

    /** Reports the failed call, destroys the MIDlet and ends the run. */
    private void endAfterFailure(String call, Throwable e) {
        noteFailure(call, e);
        destroy();
        nativeSystemExit(1);
    }

    /**
     * The stack trace on the console, and the failed call for the manager to show once the
     * run has ended; the first failure of a run is the one shown.
     */
    private void noteFailure(String call, Throwable e) {
        String what = getClass().getName() + "." + call;
        ApplicationFailure.report(what, e);
        if (!failureNoted) {
            failureNoted = true;
            nativeNotifyStartFailure(what + " threw " + ApplicationFailure.describe(e));
        }
    }

    static MIDlet current() {
        return current;
    }

    static MIDlet create(String className) throws Exception {
        return (MIDlet) Class.forName(className).newInstance();
    }

    public static void main(String[] args) throws Exception {
        initialize();
        ProcessEventHandler.setApplication(new ProcessEventHandler.Application() {
            public boolean pause() {
                MIDlet m = current;
                return m != null && m.pause();
            }

            public void resume() {
                MIDlet m = current;
                if (m != null) {
                    m.resume();
                }
            }

            public void destroy() {
                MIDlet m = current;
                if (m != null) {
                    m.destroy();
                }
            }
        });
        if (isHosted()) {
            new ProcessEventThread().startAndWait();
            new UiEventThread().startAndWait();
        } else {
            UiEventThread.forDeveloperRun().startAndWait();
        }
        MIDlet midlet;
        try {
            midlet = create(args[0]);
        } catch (Throwable e) {
            // Without its MIDlet the run has nothing to serve: the event threads would
            // keep the VM alive forever.
            String what = "Creating " + args[0];
            ApplicationFailure.report(what, e);
            nativeNotifyStartFailure(what + " threw " + ApplicationFailure.describe(e));
            nativeSystemExit(1);
            return;
        }
        midlet.start();
    }

    /** Whether an application manager runs this VM (no host: a developer run of vmrun). */
    private static native boolean isHosted();

    private static native void initialize();

    private static native void notifyResumeEvent(boolean fromApplication);

    private static native void nativeSystemExit(int code);

    private static native String nativeGetAppProperty(String name);

    private static native void nativeNotifyAppStopped(boolean flag);

    private static native void nativeNotifyAppSuspended(boolean flag, boolean byApplication);

    /** Why the MIDlet was ended (the call that threw), for the manager to show once the run has ended. */
    private static native void nativeNotifyStartFailure(String why);

    private static native void nativeNotifyAppResumed(boolean flag);

    private static native int nativePlatformRequest(String url);

    static native void nativeStateCallbackToApp(int mask, boolean on);

    static native void nativePostShowNotify();

    static native void nativePostHideNotify();

    /** Clears the application area of the screen to white (the display's start). */
    static native void nativeInitializeDisplay();
}
