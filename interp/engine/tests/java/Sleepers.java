public class Sleepers extends Thread {
    private final int delay;
    private final String label;

    Sleepers(int delay, String label) {
        this.delay = delay;
        this.label = label;
    }

    public void run() {
        try {
            Thread.sleep(delay);
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
        System.out.println(label);
    }

    public static void main(String[] args) throws InterruptedException {
        new Sleepers(120, "late").start();
        new Sleepers(30, "early").start();
        Thread.sleep(60);
        System.out.println("main awake");
    }
}
