import javax.microedition.midlet.MIDlet;

/**
 * Probes for the 3D pack as applications do before they use it, and reports whether the
 * handset has it: a handset without the pack has no such classes.
 */
public class HiddenPackMidlet extends MIDlet {
    protected void startApp() {
        try {
            Class.forName("javax.microedition.m3g.Transform");
            System.out.println("m3g Transform: found");
        } catch (Throwable e) {
            System.out.println("m3g Transform: " + e.getClass().getName());
        }
        System.out.println("pack probed");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
