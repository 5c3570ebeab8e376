/** Sleeps until its VM is killed. */
public class Forever {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("sleeping");
        for (;;) {
            Thread.sleep(10);
        }
    }
}
