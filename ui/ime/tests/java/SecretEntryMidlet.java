import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * Text boxes whose words the input method may or may not learn: a blue canvas whose
 * select opens a PASSWORD box, then a SENSITIVE one, then a plain one; each prints
 * "NAME [TEXT]" when left with its soft key, and the last prints "done".
 */
public class SecretEntryMidlet extends MIDlet implements CommandListener {
    private static final String[] NAMES = {"password", "sensitive", "plain"};
    private static final int[] CONSTRAINTS = {TextField.PASSWORD, TextField.ANY | TextField.SENSITIVE, TextField.ANY};
    private Display display;
    private final TextBox[] boxes = new TextBox[NAMES.length];

    protected void startApp() {
        display = Display.getDisplay(this);
        for (int i = 0; i < boxes.length; ++i) {
            boxes[i] = new TextBox(NAMES[i], "", 32, CONSTRAINTS[i]);
            boxes[i].addCommand(new Command("Next", Command.OK, 1));
            boxes[i].setCommandListener(this);
        }
        display.setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0x0000FF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }

            protected void keyPressed(int keyCode) {
                show(0);
            }
        });
    }

    private void show(int i) {
        display.setCurrent(boxes[i]);
        System.out.println(NAMES[i] + " shown");
    }

    public void commandAction(Command c, Displayable d) {
        for (int i = 0; i < boxes.length; ++i) {
            if (d != boxes[i]) {
                continue;
            }
            System.out.println(NAMES[i] + " [" + boxes[i].getString() + "]");
            if (i + 1 < boxes.length) {
                show(i + 1);
            } else {
                System.out.println("done");
            }
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
