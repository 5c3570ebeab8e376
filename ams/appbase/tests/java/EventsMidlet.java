import java.io.IOException;

import com.nuvix.io.BrowserConnection;
import com.nuvix.io.PhoneConnection;
import com.nuvix.system.DeviceControl;
import com.nuvix.system.PlatformEventHandler;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A handset application that prints every platform event that reaches it, and its life
 * cycle. Keys: '1' opens the browser on a URL, '2' calls a number, '5' prints the battery and field intensity, '7' starts the vibrator until
 * '8' stops it, '9' plays the sound of an error alert.
 */
public class EventsMidlet extends MIDlet {
    private final DeviceControl control = DeviceControl.getDefaultDeviceControl();

    protected void startApp() {
        final Display display = Display.getDisplay(this);
        PlatformEventHandler.setHandler(new PlatformEventHandler() {
            public void handlePlatformEvent(int type, int value) {
                System.out.println("platform event " + type + " " + value);
            }
        });
        display.setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }

            protected void keyPressed(int keyCode) {
                if (keyCode == KEY_NUM1) {
                    launch("url:http://example.jp/top.html");
                } else if (keyCode == KEY_NUM2) {
                    launch("phoneto:0398765432");
                } else if (keyCode == KEY_NUM5) {
                    System.out.println("battery " + control.getDeviceState(DeviceControl.BATTERY) + " field "
                            + control.getDeviceState(DeviceControl.FIELD_INTENSITY));
                } else if (keyCode == KEY_NUM7) {
                    System.out.println("vibrate " + control.setDeviceActive(DeviceControl.VIBRATION, true));
                } else if (keyCode == KEY_NUM8) {
                    System.out.println("still " + control.setDeviceActive(DeviceControl.VIBRATION, false));
                } else if (keyCode == KEY_NUM9) {
                    System.out.println("sound " + AlertType.ERROR.playSound(display));
                }
            }
        });
        System.out.println("listening");
    }

    // The handset function's answer, printed when the application has the VM again.
    private static void launch(String name) {
        try {
            Object c = Connector.open(name);
            if (c instanceof BrowserConnection) {
                ((BrowserConnection) c).connect();
                System.out.println("browser closed " + ((BrowserConnection) c).getURL());
            } else {
                ((PhoneConnection) c).call();
                System.out.println("called " + ((PhoneConnection) c).getNumber());
            }
        } catch (IOException e) {
            System.out.println("launch failed " + e.getMessage());
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
