import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

// The smallest Canvas MIDlet: its first paint fills the canvas red.
public class FirstPaintMidlet extends MIDlet {
    static class Red extends Canvas {
        protected void paint(Graphics g) {
            g.setColor(0xFF0000);
            g.fillRect(0, 0, getWidth(), getHeight());
        }
    }

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Red());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
