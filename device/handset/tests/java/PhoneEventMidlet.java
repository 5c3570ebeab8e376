import javax.microedition.midlet.MIDlet;

import com.nuvix.system.DeviceControl;
import com.nuvix.system.PlatformEventHandler;

/** Prints every platform event that reaches it, and stays until it is destroyed. */
public class PhoneEventMidlet extends MIDlet {
    protected void startApp() {
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                // What the application reads in its handler: the interruption is already on.
                System.out.println("platform event " + type + " " + value + "\ninterrupted "
                        + DeviceControl.getDefaultDeviceControl().isInterrupted());
            }
        });
        System.out.println("listening");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
