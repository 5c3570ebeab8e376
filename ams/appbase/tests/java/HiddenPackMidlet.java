import javax.microedition.m3g.Transform;
import javax.microedition.midlet.MIDlet;

/**
 * Probes for the 3D pack as applications do before they use it, then uses it as an
 * application that does not probe, and reports what it met: a handset without the pack
 * has no such classes.
 */
public class HiddenPackMidlet extends MIDlet {
    protected void startApp() {
        try {
            Class.forName("javax.microedition.m3g.Transform");
            System.out.println("m3g Transform: found");
        } catch (Throwable e) {
            System.out.println("m3g Transform: " + e.getClass().getName());
        }
        try {
            Transform transform = new Transform();
            transform.postScale(2, 2, 2);
            System.out.println("new Transform: made");
        } catch (NoClassDefFoundError e) {
            System.out.println("new Transform: " + e.getClass().getName() + " " + e.getMessage());
        }
        System.out.println("pack probed");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
