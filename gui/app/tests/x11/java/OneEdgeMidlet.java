import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * One key press acts on one screen. A blue canvas; its select opens an IMPLICIT List whose
 * item opens a Form that starts with a DateField (the select's release must not open the
 * date editor: both soft keys on the Form go on, while in the editor the right one would
 * save the date). Then two password TextBoxes, "Password" and "Repeat password", each left
 * with either soft key. At the end the canvas turns green when no date was saved and both
 * passwords read "abc", red otherwise, with what was seen written on it.
 */
public class OneEdgeMidlet extends MIDlet implements CommandListener, ItemStateListener {
    private Display display;
    private final Report report = new Report();
    private List list;
    private Form form;
    private TextBox first, second;
    private boolean dateSaved;

    protected void startApp() {
        display = Display.getDisplay(this);
        list = new List("Menu", List.IMPLICIT, new String[] {"Open the form"}, null);
        list.setCommandListener(this);
        form = new Form("Form");
        form.append(new DateField("Date", DateField.DATE));
        form.setItemStateListener(this);
        twoCommands(form);
        first = new TextBox("Password", "", 16, TextField.PASSWORD);
        twoCommands(first);
        second = new TextBox("Repeat password", "", 16, TextField.PASSWORD);
        twoCommands(second);
        display.setCurrent(report);
    }

    private void twoCommands(Displayable d) {
        d.addCommand(new Command("Next", Command.SCREEN, 1));
        d.addCommand(new Command("Go on", Command.OK, 1));
        d.setCommandListener(this);
    }

    public void commandAction(Command c, Displayable d) {
        if (d == list) {
            display.setCurrent(form);
        } else if (d == form) {
            display.setCurrent(first);
        } else if (d == first) {
            display.setCurrent(second);
        } else if (d == second) {
            boolean right = !dateSaved && "abc".equals(first.getString()) && "abc".equals(second.getString());
            String seen = (dateSaved ? "date saved" : "no date") + ", [" + first.getString() + "] ["
                          + second.getString() + "]";
            System.out.println("one edge: " + seen + (right ? " right" : " wrong"));
            report.show(right ? 0x00FF00 : 0xFF0000, seen);
            display.setCurrent(report);
        }
    }

    public void itemStateChanged(Item item) {
        dateSaved = true;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    class Report extends Canvas {
        private int colour = 0x0000FF;
        private String text = "select to begin";

        void show(int colour, String text) {
            this.colour = colour;
            this.text = text;
            repaint();
        }

        protected void keyPressed(int keyCode) {
            if (colour == 0x0000FF && getGameAction(keyCode) == FIRE) {
                display.setCurrent(list);
            }
        }

        protected void paint(Graphics g) {
            g.setColor(colour);
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(0xFFFFFF);
            g.drawString(text, 2, 2, Graphics.TOP | Graphics.LEFT);
        }
    }
}
