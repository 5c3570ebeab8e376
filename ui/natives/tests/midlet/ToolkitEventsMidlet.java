import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexContainer;
import com.ombrel.wex.WexKeyEvent;
import java.util.Vector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The toolkit's events on the Java event thread of a MIDlet. Each select key on its canvas
 * drives a toolkit container one step: focused and selected (it occupies the input),
 * selected again (it releases it), then shown on the screen graphics and made smooth (it
 * asks for a repaint). The container's events come back on the UI event thread ahead of
 * the display, are printed and answered there, and each adds a square to the canvas, 16
 * by 16 from (10, 100), 20 apart: green for occupy input, blue for release input, red for
 * a repaint request.
 */
public class ToolkitEventsMidlet extends MIDlet implements CommandListener {
    private static final int OCCUPY_INPUT = 0x10006;
    private static final int RELEASE_INPUT = 0x10007;
    private static final int REPAINT = 0x10000;

    private final Vector events = new Vector();
    private WexContainer container;
    private int steps;
    private Squares canvas;
    /** The thread that hands the canvas its keys: the UI event thread. */
    private Thread keyThread;

    private final class Relay implements UiEventListener {
        private final UiEventListener display;

        Relay(UiEventListener display) {
            this.display = display;
        }

        public void handleUiEvent(int[] event, int length) {
            WexContainer c = container;
            if (event[0] == UiEventHandler.TYPE_GUI && c != null) {
                AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
                if (e.getComponentHandle() == c.getHandle()) {
                    System.out.println("event " + Integer.toHexString(e.getEventID()) + " type " + e.getType()
                            + " words " + length + " key thread " + (Thread.currentThread() == keyThread));
                    e.notifyDone();
                    events.addElement(new Integer(e.getEventID()));
                    canvas.repaint();
                    return;
                }
            }
            display.handleUiEvent(event, length);
        }
    }

    private final class Squares extends Canvas {
        protected void paint(Graphics g) {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            for (int i = 0; i < events.size(); ++i) {
                int id = ((Integer) events.elementAt(i)).intValue();
                g.setColor(id == OCCUPY_INPUT ? 0x00FF00 : id == RELEASE_INPUT ? 0x0000FF : id == REPAINT ? 0xFF0000
                                                                                                  : 0x000000);
                g.fillRect(10 + 20 * i, 100, 16, 16);
            }
        }

        protected void keyPressed(int keyCode) {
            keyThread = Thread.currentThread();
            if (getGameAction(keyCode) == FIRE) {
                step();
            }
        }
    }

    private void step() {
        WexContainer c = container;
        if (steps == 0) {
            c.setState(WexComponent.FOCUSED);
        }
        if (steps < 2) {
            int r = c.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SELECT, '\0');
            System.out.println("select " + r + " state " + c.getState());
        } else if (steps == 2) {
            c.show(WexComponent.getGraphics());
            c.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
            System.out.println("shown");
        }
        ++steps;
    }

    protected void startApp() {
        if (canvas != null) {
            return;
        }
        Display display = Display.getDisplay(this);
        canvas = new Squares();
        canvas.addCommand(new Command("Exit", Command.EXIT, 1));
        canvas.setCommandListener(this);
        container = new WexContainer(7);
        container.setLocation(4, 5);
        container.setSize(100, 50);
        UiEventHandler.setListener(new Relay(UiEventHandler.getListener()));
        display.setCurrent(canvas);
        System.out.println("events ready");
    }

    public void commandAction(Command c, Displayable d) {
        container.dispose();
        System.out.println("disposed " + container.getHandle());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
