package java.util;

/**
 * A task for a Timer, run once or repeatedly. The Timer reads and writes the state,
 * the next execution time and the period (negative for fixed-delay) under lock.
 */
public abstract class TimerTask implements Runnable {
    static final int VIRGIN = 0;
    static final int SCHEDULED = 1;
    static final int EXECUTED = 2;
    static final int CANCELLED = 3;

    final Object lock = new Object();
    int state = VIRGIN;
    long nextExecutionTime;
    long period;

    protected TimerTask() {
    }

    public abstract void run();

    /** Stops future runs; true when that prevented at least one scheduled run. */
    public boolean cancel() {
        synchronized (lock) {
            boolean result = state == SCHEDULED;
            state = CANCELLED;
            return result;
        }
    }

    /** The scheduled start of the most recent (or current) run. */
    public long scheduledExecutionTime() {
        synchronized (lock) {
            return period < 0 ? nextExecutionTime + period : nextExecutionTime - period;
        }
    }
}
