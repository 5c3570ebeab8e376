// Sleeps a whole second through the timer queue: long enough that a VM that kept the
// processor busy while asleep would cost far more than any start-up does.
public class SleepSecond {
    public static void main(String[] args) throws InterruptedException {
        long start = System.currentTimeMillis();
        Thread.sleep(1000);
        long slept = System.currentTimeMillis() - start;
        System.out.println(slept >= 1000 ? "awake" : "woke early after " + slept);
    }
}
