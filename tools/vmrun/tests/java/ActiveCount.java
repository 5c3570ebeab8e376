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
                // Far longer than main's sleep, so that a slow machine cannot wake it
                // before main counts; main ends it with an interrupt.
                try {
                    Thread.sleep(100000);
                } catch (InterruptedException e) {
                }
            }
        };
        sleeper.start();
        Thread.sleep(20);
        System.out.println("one asleep " + Thread.activeCount());
        sleeper.interrupt();
        sleeper.join();
    }
}
