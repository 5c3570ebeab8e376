// Thread.interrupt against sleep, wait and join, the interrupted flag of a running
// thread, sleep(0), negative sleeps and waits, priorities and a second start.
public class Interrupts {
    static final Object lock = new Object();
    static boolean waiting;

    static class Sleeper extends Thread {
        public void run() {
            try {
                Thread.sleep(100000);
                System.out.println("sleeper woke normally");
            } catch (InterruptedException e) {
                System.out.println("sleeper interrupted");
            }
        }
    }

    static class Waiter extends Thread {
        public void run() {
            synchronized (lock) {
                waiting = true;
                try {
                    lock.wait();
                    System.out.println("waiter notified");
                } catch (InterruptedException e) {
                    System.out.println("waiter interrupted, holds the lock again");
                }
            }
        }
    }

    public static void main(String[] args) throws Exception {
        Sleeper sleeper = new Sleeper();
        sleeper.start();
        Thread.sleep(30);
        sleeper.interrupt();
        sleeper.join();
        System.out.println("sleeper alive: " + sleeper.isAlive());

        Waiter waiter = new Waiter();
        waiter.start();
        while (!waiting) {
            Thread.sleep(5);
        }
        synchronized (lock) {
            waiter.interrupt();
            System.out.println("interrupt sent while main holds the lock");
        }
        waiter.join();

        Thread.currentThread().interrupt();
        try {
            Thread.sleep(1000);
            System.out.println("slept through an interrupt");
        } catch (InterruptedException e) {
            System.out.println("pending interrupt raised at once");
        }
        Thread.sleep(1);
        System.out.println("flag cleared by the exception");

        Thread.currentThread().interrupt();
        synchronized (lock) {
            try {
                lock.wait(1000);
                System.out.println("waited through an interrupt");
            } catch (InterruptedException e) {
                System.out.println("pending interrupt ends wait at once");
            }
        }

        Thread.sleep(0);
        System.out.println("sleep(0) returns");
        try {
            Thread.sleep(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("negative sleep refused");
        }
        synchronized (lock) {
            try {
                lock.wait(-5);
            } catch (IllegalArgumentException e) {
                System.out.println("negative wait refused");
            }
        }

        Thread t = new Thread();
        t.setPriority(Thread.MAX_PRIORITY);
        System.out.println("priority " + t.getPriority());
        t.setPriority(Thread.MIN_PRIORITY);
        System.out.println("priority " + t.getPriority());
        try {
            t.setPriority(11);
        } catch (IllegalArgumentException e) {
            System.out.println("priority 11 refused, still " + t.getPriority());
        }
        t.start();
        t.join();
        try {
            t.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("second start refused");
        }
        System.out.println("done");
    }
}
