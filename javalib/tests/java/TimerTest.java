import java.util.Date;
import java.util.Timer;
import java.util.TimerTask;
import java.util.Vector;

/** Timer scheduling order, fixed-rate against fixed-delay, cancellation and argument checks. */
public class TimerTest {
    static final Object done = new Object();
    static final Vector log = new Vector();

    /** Records its name (and the scheduled time relative to base) each run; stops after runs. */
    static class Recorder extends TimerTask {
        final String name;
        final long base;
        final int runs;
        int count;

        Recorder(String name, long base, int runs) {
            this.name = name;
            this.base = base;
            this.runs = runs;
        }

        public void run() {
            count++;
            synchronized (done) {
                log.addElement(base == 0 ? name : name + "@" + (scheduledExecutionTime() - base));
                if (count == runs) {
                    cancel();
                    done.notifyAll();
                }
            }
        }
    }

    static void waitFor(Recorder r) throws InterruptedException {
        synchronized (done) {
            while (r.count < r.runs) {
                done.wait();
            }
        }
    }

    static void dump(String title) {
        synchronized (done) {
            StringBuffer b = new StringBuffer(title).append(':');
            for (int i = 0; i < log.size(); i++) {
                b.append(' ').append(log.elementAt(i));
            }
            System.out.println(b.toString());
            log.removeAllElements();
        }
    }

    static void expect(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName());
        }
    }

    public static void main(String[] args) throws Exception {
        final Timer timer = new Timer();

        // Order of execution follows the execution time, not the order of scheduling.
        long now = System.currentTimeMillis();
        Recorder last = new Recorder("c", 0, 1);
        timer.schedule(last, new Date(now + 150));
        timer.schedule(new Recorder("a", 0, 1), new Date(now + 50));
        timer.schedule(new Recorder("b", 0, 1), 100);
        timer.schedule(new Recorder("first", 0, 1), 0);
        waitFor(last);
        dump("order");

        // A fixed-rate task that starts in the past catches up on the missed runs, each
        // scheduled one period after the previous one.
        long past = System.currentTimeMillis() - 1000;
        Recorder rate = new Recorder("r", past, 5);
        timer.scheduleAtFixedRate(rate, new Date(past), 100);
        waitFor(rate);
        dump("fixed-rate");

        // A fixed-delay task counts each period from the actual start of the run before.
        long before = System.currentTimeMillis();
        past = before - 1000;
        Recorder delay = new Recorder("d", past, 2);
        timer.schedule(delay, new Date(past), 10);
        waitFor(delay);
        synchronized (done) {
            // The scheduled time of a fixed-delay run is the time it actually started.
            long first = Long.parseLong(((String) log.elementAt(0)).substring(2)) + past;
            long second = Long.parseLong(((String) log.elementAt(1)).substring(2)) + past;
            System.out.println("fixed-delay first at or after start: " + (first >= before));
            System.out.println("fixed-delay second after start: " + (second >= before + 10));
            log.removeAllElements();
        }

        // Cancelling a task before it runs: it never runs; cancel answers true once.
        Recorder never = new Recorder("never", 0, 1);
        timer.schedule(never, 100000);
        System.out.println("cancel scheduled: " + never.cancel());
        System.out.println("cancel again: " + never.cancel());
        Recorder once = new Recorder("once", 0, 1);
        long onceTime = System.currentTimeMillis();
        timer.schedule(once, new Date(onceTime));
        waitFor(once);
        dump("once");
        System.out.println("cancel after run: " + once.cancel());
        System.out.println("scheduled time of the run: " + (once.scheduledExecutionTime() - onceTime));
        Recorder repeating = new Recorder("p", 0, 3);
        timer.schedule(repeating, 0, 5);
        waitFor(repeating);
        dump("repeating");
        System.out.println("unused cancel: " + new Recorder("x", 0, 1).cancel());

        // Argument and state checks.
        final Recorder used = new Recorder("used", 0, 1);
        timer.schedule(used, 100000);
        expect("same task twice", new Runnable() {
            public void run() {
                timer.schedule(used, 10);
            }
        });
        used.cancel();
        expect("cancelled task", new Runnable() {
            public void run() {
                timer.schedule(used, 10);
            }
        });
        expect("negative delay", new Runnable() {
            public void run() {
                timer.schedule(new Recorder("n", 0, 1), -1);
            }
        });
        expect("zero period", new Runnable() {
            public void run() {
                timer.schedule(new Recorder("n", 0, 1), 10, 0);
            }
        });
        expect("negative rate period", new Runnable() {
            public void run() {
                timer.scheduleAtFixedRate(new Recorder("n", 0, 1), new Date(), -5);
            }
        });
        expect("negative time", new Runnable() {
            public void run() {
                timer.schedule(new Recorder("n", 0, 1), new Date(-1));
            }
        });
        expect("null task", new Runnable() {
            public void run() {
                timer.schedule(null, 10);
            }
        });

        timer.cancel();
        timer.cancel();
        expect("after cancel", new Runnable() {
            public void run() {
                timer.schedule(new Recorder("n", 0, 1), 10);
            }
        });

        // A second timer runs its own tasks independently.
        Timer other = new Timer();
        Recorder o = new Recorder("other", 0, 1);
        other.schedule(o, 1);
        waitFor(o);
        other.cancel();
        dump("second timer");
    }
}
