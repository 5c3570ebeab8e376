package java.util;

/**
 * Runs TimerTasks one after another on a single background thread. Tasks are kept in
 * order of their next execution time; tasks due at the same time run in the order
 * they were scheduled. A cancelled task stays in the queue until it comes due and is
 * then dropped without running.
 *
 * Fixed-delay tasks (schedule with a period) are rescheduled from the actual start of
 * each run, fixed-rate tasks (scheduleAtFixedRate) from the scheduled start, so a
 * fixed-rate task that fell behind runs in quick succession to catch up.
 *
 * The thread ends after cancel(), or when a task throws; the timer then refuses new
 * tasks with IllegalStateException.
 */
public class Timer {
    /** Sorted by nextExecutionTime; guarded by itself. */
    private final TaskQueue queue = new TaskQueue();
    private final TimeKeeper keeper;

    public Timer() {
        keeper = new TimeKeeper(queue);
        keeper.start();
    }

    public void schedule(TimerTask task, long delay) {
        if (delay < 0) {
            throw new IllegalArgumentException("Negative delay.");
        }
        sched(task, System.currentTimeMillis() + delay, 0);
    }

    public void schedule(TimerTask task, Date time) {
        sched(task, time.getTime(), 0);
    }

    public void schedule(TimerTask task, long delay, long period) {
        if (delay < 0) {
            throw new IllegalArgumentException("Negative delay.");
        }
        if (period <= 0) {
            throw new IllegalArgumentException("Non-positive period.");
        }
        sched(task, System.currentTimeMillis() + delay, -period);
    }

    public void schedule(TimerTask task, Date firstTime, long period) {
        if (period <= 0) {
            throw new IllegalArgumentException("Non-positive period.");
        }
        sched(task, firstTime.getTime(), -period);
    }

    public void scheduleAtFixedRate(TimerTask task, long delay, long period) {
        if (delay < 0) {
            throw new IllegalArgumentException("Negative delay.");
        }
        if (period <= 0) {
            throw new IllegalArgumentException("Non-positive period.");
        }
        sched(task, System.currentTimeMillis() + delay, period);
    }

    public void scheduleAtFixedRate(TimerTask task, Date firstTime, long period) {
        if (period <= 0) {
            throw new IllegalArgumentException("Non-positive period.");
        }
        sched(task, firstTime.getTime(), period);
    }

    /**
     * Ends the timer: queued tasks are discarded, the task running now (if any) is the
     * last one, and the thread ends. Calling it again does nothing.
     */
    public void cancel() {
        synchronized (queue) {
            queue.accepting = false;
            queue.clear();
            queue.notify();
        }
    }

    /** period: 0 once, above 0 fixed-rate, below 0 fixed-delay. */
    private void sched(TimerTask task, long time, long period) {
        if (task == null) {
            throw new NullPointerException();
        }
        if (time < 0) {
            throw new IllegalArgumentException("Illegal execution time.");
        }
        synchronized (queue) {
            if (!queue.accepting) {
                throw new IllegalStateException("Timer already cancelled.");
            }
            synchronized (task.lock) {
                if (task.state != TimerTask.VIRGIN) {
                    throw new IllegalStateException("Task already scheduled or cancelled");
                }
                task.nextExecutionTime = time;
                task.period = period;
                task.state = TimerTask.SCHEDULED;
            }
            queue.add(task);
            if (queue.head() == task) {
                queue.notify();
            }
        }
    }

    /** The tasks in order of their next execution time. */
    static final class TaskQueue {
        private TimerTask[] tasks = new TimerTask[8];
        private int size;
        /** Cleared by cancel() and when the thread ends. */
        boolean accepting = true;

        boolean isEmpty() {
            return size == 0;
        }

        TimerTask head() {
            return tasks[0];
        }

        /** Inserts behind every task due at the same time or earlier. */
        void add(TimerTask task) {
            if (size == tasks.length) {
                TimerTask[] bigger = new TimerTask[size * 2];
                System.arraycopy(tasks, 0, bigger, 0, size);
                tasks = bigger;
            }
            int at = size;
            while (at > 0 && tasks[at - 1].nextExecutionTime > task.nextExecutionTime) {
                at--;
            }
            System.arraycopy(tasks, at, tasks, at + 1, size - at);
            tasks[at] = task;
            size++;
        }

        void removeHead() {
            size--;
            System.arraycopy(tasks, 1, tasks, 0, size);
            tasks[size] = null;
        }

        /** The head got a new execution time: move it to its place. */
        void rescheduleHead(long time) {
            TimerTask task = tasks[0];
            removeHead();
            task.nextExecutionTime = time;
            add(task);
        }

        void clear() {
            for (int i = 0; i < size; i++) {
                tasks[i] = null;
            }
            size = 0;
        }
    }

    /** The timer's thread: waits for the head task to come due and runs it. */
    static final class TimeKeeper extends Thread {
        private final TaskQueue queue;

        TimeKeeper(TaskQueue queue) {
            this.queue = queue;
        }

        public void run() {
            try {
                mainLoop();
            } finally {
                synchronized (queue) {
                    queue.accepting = false;
                    queue.clear();
                }
            }
        }

        private void mainLoop() {
            while (true) {
                TimerTask task;
                synchronized (queue) {
                    while (queue.isEmpty() && queue.accepting) {
                        try {
                            queue.wait();
                        } catch (InterruptedException e) {
                            // Only cancel() ends the wait for work.
                        }
                    }
                    if (queue.isEmpty()) {
                        return;
                    }
                    task = queue.head();
                    boolean due;
                    long wait = 0;
                    synchronized (task.lock) {
                        if (task.state == TimerTask.CANCELLED) {
                            queue.removeHead();
                            continue;
                        }
                        long now = System.currentTimeMillis();
                        long time = task.nextExecutionTime;
                        due = time <= now;
                        if (!due) {
                            wait = time - now;
                        } else if (task.period == 0) {
                            queue.removeHead();
                            task.state = TimerTask.EXECUTED;
                        } else {
                            queue.rescheduleHead(task.period < 0 ? now - task.period : time + task.period);
                        }
                    }
                    if (!due) {
                        try {
                            queue.wait(wait);
                        } catch (InterruptedException e) {
                            // Look at the queue again.
                        }
                        continue;
                    }
                }
                task.run();
            }
        }
    }
}
