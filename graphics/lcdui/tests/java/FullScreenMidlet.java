import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Two canvases that go full screen in their constructors: the first asks its size after
 * setFullScreenMode(true), the second before; each reports the size it is shown at and
 * any sizeChanged. A key on the first shows the second; Exit ends the MIDlet.
 */
public class FullScreenMidlet extends MIDlet implements CommandListener {
    protected void startApp() {
        final Display display = Display.getDisplay(this);
        final Sized second = new Sized("second", false);
        Sized first = new Sized("first", true) {
            protected void keyPressed(int keyCode) {
                display.setCurrent(second);
            }
        };
        Command exit = new Command("Exit", Command.EXIT, 1);
        first.addCommand(exit);
        second.addCommand(exit);
        first.setCommandListener(this);
        second.setCommandListener(this);
        display.setCurrent(first);
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("exit");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Sized extends Canvas {
        private final String name;
        private boolean reported;

        Sized(String name, boolean fullScreenFirst) {
            this.name = name;
            if (fullScreenFirst) {
                setFullScreenMode(true);
            }
            System.out.println(name + " in its constructor " + getWidth() + "x" + getHeight());
            if (!fullScreenFirst) {
                setFullScreenMode(true);
            }
        }

        protected void sizeChanged(int w, int h) {
            System.out.println(name + " sizeChanged " + w + "x" + h);
        }

        protected void paint(Graphics g) {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            if (!reported) {
                reported = true;
                System.out.println(name + " shown " + getWidth() + "x" + getHeight());
            }
        }
    }
}
