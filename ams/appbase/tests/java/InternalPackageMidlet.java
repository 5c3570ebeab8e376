import javax.bluetooth.LocalDevice;
import javax.microedition.midlet.MIDlet;

/**
 * A standard MIDlet written against JSR 82 directly: the handset keeps javax.bluetooth
 * internal, so the VM ends the run when it loads this class.
 */
public class InternalPackageMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("startApp");
        try {
            System.out.println(LocalDevice.getLocalDevice().getFriendlyName());
        } catch (Exception e) {
            System.out.println(e.toString());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
