import com.nuvix.system.DeviceControl;
import com.nuvix.system.PlatformEventHandler;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application that prints every platform event that reaches it, its suspension
 * and each start with the new-arrival marks it reads then. Its screen is blue.
 */
public class EventLogMidlet extends MIDlet {
    private int starts;

    protected void startApp() {
        ++starts;
        if (starts == 1) {
            PlatformEventHandler.setHandler(new PlatformEventHandler() {
                public void handlePlatformEvent(int type, int value) {
                    System.out.println("platform event " + type + " " + value);
                }
            });
            Display.getDisplay(this).setCurrent(new Canvas() {
                protected void paint(Graphics g) {
                    g.setColor(0x0000FF);
                    g.fillRect(0, 0, getWidth(), getHeight());
                }
            });
        }
        System.out.println("startApp " + starts + " new arrival "
                + DeviceControl.getDefaultDeviceControl().getNewArrivalState());
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
