import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

// A MIDlet whose startApp hands two calls to callSerially and returns; the second hands
// on a third. The run ends when they have run, in order, after startApp.
public class SeriallyMidlet extends MIDlet {
    protected void startApp() {
        final Display display = Display.getDisplay(this);
        display.callSerially(new Printer("serial 1", null));
        display.callSerially(new Printer("serial 2", new Runnable() {
            public void run() {
                display.callSerially(new Printer("serial 3", null));
            }
        }));
        System.out.println("startApp returned");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Printer implements Runnable {
        private final String text;
        private final Runnable then;

        Printer(String text, Runnable then) {
            this.text = text;
            this.then = then;
        }

        public void run() {
            System.out.println(text);
            if (then != null) {
                then.run();
            }
        }
    }
}
