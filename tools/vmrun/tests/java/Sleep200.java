// Sleeps 200 ms through the timer queue.
public class Sleep200 {
    public static void main(String[] args) throws InterruptedException {
        long start = System.currentTimeMillis();
        Thread.sleep(200);
        long slept = System.currentTimeMillis() - start;
        System.out.println(slept >= 200 ? "awake" : "woke early after " + slept);
    }
}
