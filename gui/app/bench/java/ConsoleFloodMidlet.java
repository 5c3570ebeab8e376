import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Prints as fast as it can: Flood-Lines lines (0: until the run ends) of Flood-Width
 * characters each, each line beginning with its number, then "flood done", and ends
 * itself when Flood-Exit is "true". Its screen is blue; each key press turns it green
 * or blue again and prints "key N" with the number of lines printed so far, so that a
 * test sees the keys answered while the output goes on.
 */
public class ConsoleFloodMidlet extends MIDlet implements Runnable {
    private volatile int printed;
    private Screen screen;

    protected void startApp() {
        if (screen != null) {
            return;
        }
        screen = new Screen();
        Display.getDisplay(this).setCurrent(screen);
        new Thread(this).start();
    }

    public void run() {
        int lines = number("Flood-Lines", 20000);
        int width = number("Flood-Width", 1000);
        StringBuffer padding = new StringBuffer(width);
        for (int i = 0; i < width; ++i) {
            padding.append((char) ('a' + i % 26));
        }
        String tail = padding.toString();
        long started = System.currentTimeMillis();
        for (int n = 0; lines == 0 || n < lines; ++n) {
            String head = "line " + n + " ";
            System.out.println(head.length() < width ? head + tail.substring(head.length()) : head);
            printed = n + 1;
        }
        System.out.println("flood done " + printed + " lines in " + (System.currentTimeMillis() - started) + " ms");
        if ("true".equals(getAppProperty("Flood-Exit"))) {
            notifyDestroyed();
        }
    }

    private int number(String key, int otherwise) {
        try {
            return Integer.parseInt(getAppProperty(key).trim());
        } catch (RuntimeException e) {
            return otherwise;
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    class Screen extends Canvas {
        private int presses;

        protected void paint(Graphics g) {
            g.setColor(presses % 2 == 1 ? 0x00FF00 : 0x0000FF);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int keyCode) {
            ++presses;
            System.out.println("key " + presses + " after " + printed + " lines");
            repaint();
        }
    }
}
