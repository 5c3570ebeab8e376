import com.corvane.system.DeviceControl;
import javax.microedition.midlet.MIDlet;

/**
 * An application of the second class library that prints the device states it reads
 * (battery, field intensity, fold and a kind it does not report) and the wake-up parameters
 * of a known key and of an unknown one, then ends.
 */
public class CvclStateMidlet extends MIDlet {
    protected void startApp() {
        DeviceControl control = DeviceControl.getDefaultDeviceControl();
        System.out.println("cvcl battery=" + control.getDeviceState(DeviceControl.BATTERY) + " field="
                + control.getDeviceState(DeviceControl.FIELD_INTENSITY) + " fold="
                + control.getDeviceState(DeviceControl.FOLD) + " other=" + control.getDeviceState(3) + " wakeup="
                + control.getWakeupParameter("abc") + " missing=" + control.getWakeupParameter("zzz"));
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
