import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.midlet.MIDlet;

/**
 * Keeps its screen busy while it opens a protected connection: a full-screen canvas that
 * paints itself red as fast as it can ("Screen: canvas"), or a form whose red picture a
 * thread keeps replacing ("Screen: form"). It opens the connection named by "Open", a
 * socket to "Peer-Port" when none is named (an HTTP one says its response code). The
 * open comes from the UI thread through
 * callSerially ("Ask-From: event") or from a thread of its own ("Ask-From: worker"),
 * "Ask-Delay" milliseconds after the start, and says how it went; the screen goes on
 * being busy afterwards.
 */
public class BusyMidlet extends MIDlet implements Runnable {
    private static final int RED = 0xFF0000;

    private Display display;
    private volatile boolean running = true;
    private BusyCanvas canvas;
    private ImageItem picture;
    private Image[] reds;
    private int frames;

    protected void startApp() {
        display = Display.getDisplay(this);
        if ("form".equals(getAppProperty("Screen"))) {
            reds = new Image[] {redImage(200, 80), redImage(200, 80)};
            Form form = new Form("Busy");
            picture = new ImageItem(null, reds[0], ImageItem.LAYOUT_DEFAULT, "red");
            form.append(picture);
            form.addCommand(new Command("Quit", Command.EXIT, 1));
            display.setCurrent(form);
        } else {
            canvas = new BusyCanvas();
            canvas.setFullScreenMode(true);
            display.setCurrent(canvas);
        }
        new Thread(this).start();
        final Runnable open = new Runnable() {
            public void run() {
                String name = getAppProperty("Open");
                open(name != null ? name : "socket://127.0.0.1:" + getAppProperty("Peer-Port"));
            }
        };
        final boolean fromEvent = "event".equals(getAppProperty("Ask-From"));
        // A while of painting first, so that the screen is seen before the question.
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(Integer.parseInt(getAppProperty("Ask-Delay")));
                } catch (InterruptedException e) {
                    return;
                }
                if (fromEvent) {
                    display.callSerially(open);
                } else {
                    open.run();
                }
            }
        }.start();
    }

    private static Image redImage(int width, int height) {
        Image image = Image.createImage(width, height);
        Graphics g = image.getGraphics();
        g.setColor(RED);
        g.fillRect(0, 0, width, height);
        return image;
    }

    /** The busy loop: a repaint (serviced at once) or a new picture every few milliseconds. */
    public void run() {
        System.out.println("busy");
        while (running) {
            if (canvas != null) {
                canvas.repaint();
                canvas.serviceRepaints();
            } else {
                picture.setImage(reds[++frames & 1]);
            }
            try {
                Thread.sleep(5);
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    private static void open(String name) {
        try {
            Connection c = Connector.open(name);
            if (c instanceof HttpConnection) {
                System.out.println("opened " + ((HttpConnection) c).getResponseCode());
            } else {
                System.out.println("opened");
            }
            c.close();
        } catch (SecurityException e) {
            System.out.println("SecurityException");
        } catch (Exception e) {
            System.out.println(e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        running = false;
    }

    private static final class BusyCanvas extends Canvas {
        protected void paint(Graphics g) {
            g.setColor(RED);
            g.fillRect(0, 0, getWidth(), getHeight());
        }
    }
}
