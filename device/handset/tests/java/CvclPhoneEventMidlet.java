import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;

import com.corvane.midlet.ResidentMIDlet;

/**
 * An application of the second class library that prints every handset event that
 * reaches it, on a white canvas. Keys: '7' vibrates for a second, '9' flashes the
 * backlight for a second and a half.
 */
public class CvclPhoneEventMidlet extends ResidentMIDlet {
    public void platformEvent(int code, int value) {
        System.out.println("platform event " + code + " " + value);
    }

    protected void startApp() {
        final Display display = Display.getDisplay(this);
        display.setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }

            protected void keyPressed(int keyCode) {
                if (keyCode == KEY_NUM7) {
                    System.out.println("vibrate " + display.vibrate(1000));
                } else if (keyCode == KEY_NUM9) {
                    System.out.println("flash " + display.flashBacklight(1500));
                }
            }
        });
        System.out.println("listening");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
