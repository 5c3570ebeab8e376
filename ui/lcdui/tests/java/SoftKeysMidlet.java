import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * The soft-key bar under screens of every kind. A canvas repaints as fast as it can,
 * each frame in another colour; then each screen in turn has four commands, so the
 * right key opens the command menu of "Next", "Stay" and "Other": "Stay" keeps the
 * screen, "Next" goes on: canvas, short form, list, long form, text box.
 */
public class SoftKeysMidlet extends MIDlet implements CommandListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private final Command next = new Command("Next", Command.SCREEN, 1);
    private final Command stay = new Command("Stay", Command.SCREEN, 2);
    private final Command other = new Command("Other", Command.SCREEN, 3);
    private final Displayable[] screens = new Displayable[5];
    private int shown;
    private Spinner spinner;

    protected void startApp() {
        if (spinner != null) {
            return;
        }
        spinner = new Spinner();
        screens[0] = spinner;
        Form shortForm = new Form(null);
        shortForm.append(new StringItem(null, "short"));
        screens[1] = shortForm;
        screens[2] = new List(null, List.IMPLICIT, new String[] {"one", "two", "three"}, null);
        Form longForm = new Form(null);
        for (int i = 0; i < 30; ++i) {
            StringItem line = new StringItem(null, "line " + i);
            line.setLayout(Item.LAYOUT_NEWLINE_AFTER);
            longForm.append(line);
        }
        screens[3] = longForm;
        screens[4] = new TextBox(null, "text", 100, TextField.ANY);
        for (int i = 0; i < screens.length; ++i) {
            screens[i].addCommand(exit);
            screens[i].addCommand(next);
            screens[i].addCommand(stay);
            screens[i].addCommand(other);
            screens[i].setCommandListener(this);
        }
        Display.getDisplay(this).setCurrent(spinner);
        new Thread(spinner).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        if (c == exit) {
            spinner.running = false;
            notifyDestroyed();
            return;
        }
        System.out.println("command " + c.getLabel() + " on " + shown);
        if (c == next && shown + 1 < screens.length) {
            spinner.running = false;
            ++shown;
            Display.getDisplay(this).setCurrent(screens[shown]);
        }
    }

    class Spinner extends Canvas implements Runnable {
        volatile boolean running = true;
        private int frames;

        protected void paint(Graphics g) {
            g.setColor((frames & 1) == 0 ? 0xFF0000 : 0x0000FF);
            g.fillRect(0, 0, getWidth(), getHeight());
            ++frames;
            if (frames == 100) {
                System.out.println("canvas " + getWidth() + "x" + getHeight() + " spinning");
            }
        }

        public void run() {
            while (running) {
                repaint();
                serviceRepaints();
            }
        }
    }
}
