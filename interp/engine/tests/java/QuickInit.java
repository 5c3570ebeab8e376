// Static accesses and calls that start class initialisation through their quick forms:
// the initialising thread reads its class's statics while the initialiser runs, another
// thread waits for it to finish, and a quickened site runs again after the initialiser.
public class QuickInit {
    static class Slow {
        static int value;
        static long wide;
        static String text;
        static {
            value = 1;
            wide = 1L << 40;
            text = "during " + Peek.read();
            QuickInit.startReader();
            for (int i = 0; i < 3; i++) {
                Thread.yield();
                value++;
            }
            value = 42;
        }

        static int twice() {
            return value * 2;
        }
    }

    static class Peek {
        static int read() {
            return Slow.value + (int) (Slow.wide >> 40);
        }
    }

    static volatile String seen = "none";
    static Thread reader;

    static void startReader() {
        reader = new Thread() {
            public void run() {
                seen = "reader " + Slow.value + " " + Slow.twice();
            }
        };
        reader.start();
    }

    public static void main(String[] args) throws InterruptedException {
        int sum = 0;
        for (int i = 0; i < 3; i++) {
            sum += Slow.value;
            sum += Slow.twice();
        }
        System.out.println("main " + sum + " " + Slow.text + " " + Slow.wide);
        while (reader.isAlive()) {
            Thread.yield();
        }
        System.out.println(seen);
    }
}
