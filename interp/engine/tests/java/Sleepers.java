// Threads that sleep for different times. The lines come out in the same order on any
// machine: the sleeps still overlap, but main waits for the early sleeper before it
// prints, and the late one waits (after its own sleep) until main has printed; main
// then returns while the late sleeper is still running, which must keep the VM alive.
public class Sleepers extends Thread {
    private static final Object lock = new Object();
    private static boolean mainAwake;

    private final int delay;
    private final String label;
    private final boolean afterMain;

    Sleepers(int delay, String label, boolean afterMain) {
        this.delay = delay;
        this.label = label;
        this.afterMain = afterMain;
    }

    public void run() {
        try {
            Thread.sleep(delay);
            if (afterMain) {
                synchronized (lock) {
                    while (!mainAwake) lock.wait();
                }
            }
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
        System.out.println(label);
    }

    public static void main(String[] args) throws InterruptedException {
        new Sleepers(120, "late", true).start();
        Sleepers early = new Sleepers(30, "early", false);
        early.start();
        Thread.sleep(60);
        early.join();
        System.out.println("main awake");
        synchronized (lock) {
            mainAwake = true;
            lock.notifyAll();
        }
    }
}
