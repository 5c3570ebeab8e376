import javax.microedition.midlet.MIDlet;

// A MIDlet that tries to end the VM itself by System.exit and Runtime.exit, then goes
// on and ends as a MIDlet does.
public class ExitMidlet extends MIDlet {
    protected void startApp() {
        try {
            System.exit(3);
            System.out.println("System.exit returned");
        } catch (SecurityException e) {
            System.out.println("System.exit refused");
        }
        try {
            Runtime.getRuntime().exit(4);
            System.out.println("Runtime.exit returned");
        } catch (SecurityException e) {
            System.out.println("Runtime.exit refused");
        }
        System.out.println("goes on");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
