package com.ombrel.micro.event;

/**
 * What the Java side does with a process event of the VM host, and the natives through
 * which it answers: the VM suspends, resumes or stops only when Java has brought the
 * application to the matching state.
 */
public final class ProcessEventHandler {
    public static final int PAUSE = 11;
    public static final int RESUME = 12;
    public static final int DESTROY = 13;
    public static final int REQUEST = 100;
    public static final int REQUEST_STOP = 7;
    public static final int REQUEST_RESUME = 100;
    public static final int REQUEST_TEMPORARY_SUSPEND = 103;

    /** The application side of the life cycle (the MIDlet runtime). */
    public interface Application {
        /** Pauses an active application: true when it was active (it then reports itself). */
        boolean pause();

        void resume();

        void destroy();
    }

    private static Application application;

    private ProcessEventHandler() {
    }

    public static void setApplication(Application app) {
        application = app;
    }

    static void handle(int code, int value) {
        Application app = application;
        switch (code) {
        case PAUSE:
            // The first pause event pauses the application, which posts another; the
            // second finds it paused and suspends the VM.
            if (app == null || !app.pause()) {
                nativeExecuteVmSuspend(0);
            }
            break;
        case RESUME:
            nativeExecuteVmResume(0);
            break;
        case DESTROY:
            if (app != null) {
                app.destroy();
            }
            nativeExecuteVmStop(0);
            break;
        case REQUEST:
            if (value == REQUEST_RESUME && app != null) {
                app.resume();
            } else if (value == REQUEST_TEMPORARY_SUSPEND) {
                // Held where no record store is half changed.
                com.ombrel.rms.RandomAccessFile.suspendTemporarilyAtSafePoint();
            }
            break;
        default:
            break;
        }
    }

    public static native int nativeExecuteVmSuspend(int vmId);

    public static native int nativeExecuteVmResume(int vmId);

    public static native int nativeExecuteVmStop(int vmId);

    public static native void nativeSweepKeyEventQueue();

    /** Event threads take turns on the one VM thread. */
    public static native boolean isThreadSwitchingMode();

    /** The host's request bits (0x10 temporary suspend, 0x20 suspend, 0x40 stop) and the application's. */
    public static native int nativeGetStatusBits();
}
