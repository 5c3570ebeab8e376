import javax.microedition.midlet.MIDlet;

/**
 * The application the emulator runs on -direct without a descriptor: it greets on the
 * console, shows that the VM computes and keeps time, and ends itself.
 */
public class HelloMIDlet extends MIDlet {
    protected void startApp() {
        System.out.println("Hello from the handset!");
        StringBuffer squares = new StringBuffer("Squares:");
        for (int i = 1; i <= 5; i++) {
            squares.append(' ').append(i * i);
        }
        System.out.println(squares.toString());
        long start = System.currentTimeMillis();
        try {
            Thread.sleep(50);
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
        long slept = System.currentTimeMillis() - start;
        System.out.println(slept >= 50 ? "Slept 50 ms." : "Woke early after " + slept + " ms.");
        System.out.println("Goodbye.");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
