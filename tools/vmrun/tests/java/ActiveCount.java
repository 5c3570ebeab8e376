// Thread.activeCount counts the running thread and those ready to run, not sleepers.
public class ActiveCount {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("alone " + Thread.activeCount());
        Thread ready = new Thread() {
            public void run() {
            }
        };
        ready.start();
        System.out.println("one started " + Thread.activeCount());
        ready.join();
        Thread sleeper = new Thread() {
            public void run() {
                try {
                    Thread.sleep(100);
                } catch (InterruptedException e) {
                }
            }
        };
        sleeper.start();
        Thread.sleep(20);
        System.out.println("one asleep " + Thread.activeCount());
        sleeper.join();
    }
}
