public class Threads implements Runnable {
    static int shared;

    public void run() {
        for (int i = 0; i < 3; i++) {
            shared += 10;
        }
        System.out.println("worker " + shared + " " + (Thread.currentThread() != null));
    }

    public static void main(String[] args) {
        Thread t = new Thread(new Threads());
        System.out.println("alive before start " + t.isAlive());
        t.start();
        while (t.isAlive()) {
            Thread.yield();
        }
        System.out.println("main done " + shared);
        try {
            t.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("second start refused");
        }
    }
}
