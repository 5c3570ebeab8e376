import com.ombrel.security.SecurityManager;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexContainer;
import javax.microedition.midlet.MIDlet;

/**
 * Hands the toolkit's natives what an application could: graphics handles that are live,
 * stale (renewed screen graphics), forged or empty, and prints what each gives; asks for
 * the security manager the platform names.
 */
public class ToolkitChecksMidlet extends MIDlet {

    protected void startApp() {
        WexContainer c = new WexContainer(1);
        c.setSize(20, 10);
        int screen = WexComponent.getGraphics();
        draw("screen", c, screen);
        WexComponent.nativeUIGraphicsInit();
        draw("stale", c, screen);
        draw("forged", c, WexComponent.getGraphics() + 8);
        draw("high", c, 0x7FFFFFF0);
        draw("renewed", c, WexComponent.getGraphics());
        draw("none", c, -1);
        draw("zero", c, 0);
        System.out.println("security manager " + SecurityManager.getImplementationName() + " instance "
                + (SecurityManager.getInstance() != null));
        System.out.println("checks done");
        notifyDestroyed();
    }

    private static void draw(String what, WexComponent c, int graphics) {
        try {
            c.show(graphics);
            c.paint(graphics);
            c.hide();
            System.out.println(what + " drawn");
        } catch (IllegalArgumentException e) {
            System.out.println(what + ": " + e.getMessage());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
