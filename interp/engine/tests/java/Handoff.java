public class Handoff implements Runnable {
    private int slot;
    private boolean full;

    synchronized void put(int v) throws InterruptedException {
        while (full) {
            wait();
        }
        slot = v;
        full = true;
        notifyAll();
    }

    synchronized int take() throws InterruptedException {
        while (!full) {
            wait();
        }
        full = false;
        notifyAll();
        return slot;
    }

    public void run() {
        try {
            for (int i = 1; i <= 5; i++) {
                put(i * i);
            }
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Handoff h = new Handoff();
        new Thread(h).start();
        int sum = 0;
        for (int i = 0; i < 5; i++) {
            int v = h.take();
            System.out.println("took " + v);
            sum += v;
        }
        System.out.println(sum);
        try {
            h.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("not owner");
        }
    }
}
