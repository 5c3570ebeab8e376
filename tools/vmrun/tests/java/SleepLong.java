// Announces itself, then sleeps a minute (the launcher ends it first).
public class SleepLong {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("sleeping");
        Thread.sleep(60000);
        System.out.println("slept a minute");
    }
}
