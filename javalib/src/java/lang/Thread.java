package java.lang;

/**
 * A Java thread. Natives read priority, threadQ, target and name by position: keep
 * this field order. threadQ holds the VM's thread record; it is reference-typed so
 * that the collector moves it with the record. name is a char[] ("Thread-0" for the
 * main thread).
 */
public class Thread implements Runnable {
    public static final int MIN_PRIORITY = 1;
    public static final int NORM_PRIORITY = 5;
    public static final int MAX_PRIORITY = 10;

    private int priority;
    private Object threadQ;
    private Runnable target;
    private char[] name;

    /** Numbers the unnamed threads in creation order. */
    private static int nextThreadNumber;

    public Thread() {
        this(null, nextThreadName());
    }

    public Thread(Runnable target) {
        this(target, nextThreadName());
    }

    public Thread(String name) {
        this(null, name);
    }

    public Thread(Runnable target, String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        this.priority = NORM_PRIORITY;
        this.target = target;
        this.name = name.toCharArray();
    }

    private static synchronized String nextThreadName() {
        return "Thread-" + nextThreadNumber++;
    }

    public static native Thread currentThread();

    /** The threads that are running or ready to run. */
    public static native int activeCount();

    public static native void yield();

    public static void sleep(long millis) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        sleep0(millis);
    }

    private static native void sleep0(long millis);

    /** Starts the thread once: a second start raises IllegalThreadStateException. */
    public synchronized void start() {
        start0();
    }

    private native void start0();

    public final native boolean isAlive();

    /**
     * A thread asleep or waiting wakes with InterruptedException; any other live
     * thread keeps the request for its next sleep or wait.
     */
    public void interrupt() {
        interrupt0();
    }

    private native void interrupt0();

    /** Waits until the thread has ended. */
    public final synchronized void join() throws InterruptedException {
        while (isAlive()) {
            wait();
        }
    }

    /** Clamped to MIN_PRIORITY..MAX_PRIORITY; a higher priority runs longer turns. */
    public final void setPriority(int newPriority) {
        if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY) {
            throw new IllegalArgumentException();
        }
        setPriority0(newPriority);
    }

    private native void setPriority0(int newPriority);

    public void run() {
        if (target != null) {
            target.run();
        }
    }

    public final int getPriority() {
        return priority;
    }

    public final String getName() {
        return new String(name);
    }

    public String toString() {
        return "Thread[" + getName() + "," + priority + "]";
    }
}
