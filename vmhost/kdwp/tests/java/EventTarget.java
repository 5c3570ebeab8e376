// The program of the event tests; the tests find lines by their marker comments.
public class EventTarget {
    static int hits;

    static void tick(int i) {
        hits += i; // @tick
    }

    static void raise(int i) {
        try {
            if (i == 0) {
                throw new NumberFormatException();
            }
            throw new IllegalStateException();
        } catch (RuntimeException e) {
            hits++;
        }
    }

    public static void main(String[] args) {
        for (int i = 1; i <= 5; i++) {
            tick(i);
        }
        raise(0);
        raise(1);
        try {
            // Loaded by name, so that nothing links it before it runs.
            ((Runnable) Class.forName("Later").newInstance()).run();
        } catch (Exception e) {
            System.out.println("no Later");
        }
        System.out.println("hits " + hits);
    }
}

class Later implements Runnable {
    public void run() {
        EventTarget.hits += 100;
    }
}
