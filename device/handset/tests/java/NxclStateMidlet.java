import com.nuvix.system.DeviceControl;
import javax.microedition.midlet.MIDlet;

/**
 * An application of the first class library that prints the battery and field intensity
 * it reads and the wake-up parameters of a known key and of an unknown one, then ends.
 */
public class NxclStateMidlet extends MIDlet {
    protected void startApp() {
        DeviceControl control = DeviceControl.getDefaultDeviceControl();
        System.out.println("nxcl battery=" + control.getDeviceState(1) + " field=" + control.getDeviceState(2)
                + " wakeup=" + control.getWakeupParameter("abc") + " missing="
                + control.getWakeupParameter("zzz"));
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
