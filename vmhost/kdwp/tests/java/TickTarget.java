// A program that keeps printing for a while: its output shows whether it still runs.
public class TickTarget {
    public static void main(String[] args) throws InterruptedException {
        for (int i = 1; i <= 20; i++) {
            System.out.println("tick " + i);
            Thread.sleep(100);
        }
    }
}
