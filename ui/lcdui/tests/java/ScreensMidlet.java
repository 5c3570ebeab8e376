import java.util.Date;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.Ticker;
import javax.microedition.midlet.MIDlet;

/**
 * A form with every item kind, the command menu, lists of the three kinds and a timed
 * alert with an indefinite gauge; everything the user does is printed.
 */
public class ScreensMidlet extends MIDlet implements CommandListener, ItemStateListener, ItemCommandListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private final Command toList = new Command("List", Command.SCREEN, 1);
    private final Command toAlert = new Command("Alert", Command.SCREEN, 2);
    private final Command other = new Command("Other", Command.SCREEN, 3);
    private final Command press = new Command("Press", Command.ITEM, 1);
    private final Command done = new Command("Done", Command.BACK, 1);
    private Display display;
    private Form form;
    private ChoiceGroup sizes;
    private Gauge level;
    private List implicit;
    private List multiple;
    private List exclusive;

    protected void startApp() {
        display = Display.getDisplay(this);
        javax.microedition.lcdui.Font font = javax.microedition.lcdui.Font.getDefaultFont();
        System.out.println("font height " + font.getHeight());
        System.out.println("widths " + font.stringWidth("Name") + " " + font.stringWidth("Quor") + " "
                + font.stringWidth("Press") + " " + font.stringWidth("Box") + " " + font.charWidth('W') + " end");
        form = new Form("Form");
        sizes = new ChoiceGroup(null, Choice.EXCLUSIVE, new String[] {"Small", "Large"}, null);
        sizes.setPreferredSize(200, -1);
        form.append(sizes);
        level = new Gauge(null, true, 10, 5);
        form.append(level);
        form.append(new StringItem("Name", "Quor"));
        StringItem button = new StringItem(null, "Press", Item.BUTTON);
        button.setDefaultCommand(press);
        button.setItemCommandListener(this);
        form.append(button);
        form.append(new Box());
        form.append(new Spacer(10, 4));
        form.append(new ImageItem("Image", red(), ImageItem.LAYOUT_CENTER, "red"));
        form.append(new ChoiceGroup("Pick", Choice.POPUP, new String[] {"One", "Two"}, null));
        form.append(new ChoiceGroup("Extras", Choice.MULTIPLE, new String[] {"Ham", "Egg"}, null));
        form.append(new TextField("Text", "abc", 20, TextField.ANY));
        DateField date = new DateField("When", DateField.DATE);
        date.setDate(new Date(0));
        form.append(date);
        form.addCommand(exit);
        form.addCommand(toList);
        form.addCommand(toAlert);
        form.addCommand(other);
        form.setCommandListener(this);
        form.setItemStateListener(this);
        checks();
        display.setCurrent(form);
        System.out.println("screen " + form.getWidth() + "x" + form.getHeight());
        System.out.println("form set");
    }

    private static Image red() {
        int[] rgb = new int[20 * 10];
        for (int i = 0; i < rgb.length; ++i) {
            rgb[i] = 0xFFFF0000;
        }
        return Image.createRGBImage(rgb, 20, 10, false);
    }

    private void checks() {
        expect("Spacer.setLabel", new Runnable() {
            public void run() {
                new Spacer(1, 1).setLabel("x");
            }
        });
        expect("append twice", new Runnable() {
            public void run() {
                new Form("other").append(sizes);
            }
        });
        expect("IMPLICIT group", new Runnable() {
            public void run() {
                new ChoiceGroup("x", Choice.IMPLICIT);
            }
        });
        expect("interactive indefinite", new Runnable() {
            public void run() {
                new Gauge("x", true, Gauge.INDEFINITE, 0);
            }
        });
        expect("text over max", new Runnable() {
            public void run() {
                new TextField("x", "toolong", 3, TextField.ANY);
            }
        });
        expect("alert timeout 0", new Runnable() {
            public void run() {
                new Alert("x").setTimeout(0);
            }
        });
        List l = new List("x", Choice.EXCLUSIVE, new String[] {"a", "b", "c"}, null);
        l.delete(0);
        System.out.println("exclusive after delete " + l.getSelectedIndex());
        List m = new List("x", Choice.MULTIPLE, new String[] {"a", "b"}, null);
        m.setSelectedIndex(1, true);
        System.out.println("multiple " + m.getSelectedIndex() + " " + m.isSelected(1));
        Gauge g = new Gauge(null, false, 100, 500);
        System.out.println("gauge cut " + g.getValue());
    }

    private static void expect(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void itemStateChanged(Item item) {
        if (item == sizes) {
            System.out.println("state sizes " + sizes.getSelectedIndex());
        } else if (item == level) {
            System.out.println("state level " + level.getValue());
        } else if (item instanceof ChoiceGroup) {
            ChoiceGroup c = (ChoiceGroup) item;
            System.out.println("state " + c.getLabel() + " " + c.getSelectedIndex() + " " + c.isSelected(0));
        }
    }

    public void commandAction(Command c, Item item) {
        System.out.println("item command " + c.getLabel() + " on " + ((StringItem) item).getText());
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + (c == List.SELECT_COMMAND ? "SELECT" : c.getLabel()));
        if (c == exit) {
            notifyDestroyed();
        } else if (c == toList) {
            implicit = new List("Fruit", Choice.IMPLICIT, new String[] {"Apple", "Banana", "Cherry"}, null);
            implicit.setTicker(new Ticker("News of the day"));
            implicit.setCommandListener(this);
            display.setCurrent(implicit);
        } else if (d == implicit && c == List.SELECT_COMMAND) {
            System.out.println("implicit selected " + implicit.getSelectedIndex());
            multiple = new List("Many", Choice.MULTIPLE, new String[] {"Red", "Green"}, null);
            multiple.addCommand(done);
            multiple.setCommandListener(this);
            display.setCurrent(multiple);
        } else if (d == multiple && c == done) {
            System.out.println("multiple " + multiple.isSelected(0) + " " + multiple.isSelected(1));
            exclusive = new List("One", Choice.EXCLUSIVE, new String[] {"Tea", "Milk"}, null);
            exclusive.addCommand(done);
            exclusive.setCommandListener(this);
            display.setCurrent(exclusive);
        } else if (d == exclusive && c == done) {
            System.out.println("exclusive " + exclusive.getSelectedIndex());
            Alert a = new Alert("Alert", "Saved", null, AlertType.INFO);
            a.setIndicator(new Gauge(null, false, Gauge.INDEFINITE, Gauge.CONTINUOUS_RUNNING));
            a.setTimeout(1500);
            System.out.println("alert timeout " + a.getTimeout() + " default " + a.getDefaultTimeout());
            display.setCurrent(a, form);
        }
    }

    /** A 40 by 20 blue box that reports traversal and keys. */
    class Box extends CustomItem {
        Box() {
            super("Box");
        }

        protected int getMinContentWidth() {
            return 40;
        }

        protected int getMinContentHeight() {
            return 20;
        }

        protected int getPrefContentWidth(int height) {
            return 40;
        }

        protected int getPrefContentHeight(int width) {
            return 20;
        }

        protected void paint(Graphics g, int w, int h) {
            g.setColor(0x0000FF);
            g.fillRect(0, 0, w, h);
        }

        protected boolean traverse(int dir, int vw, int vh, int[] rect) {
            System.out.println("box traverse " + dir);
            return false;
        }

        protected void traverseOut() {
            System.out.println("box traverseOut");
        }

        protected void keyPressed(int keyCode) {
            System.out.println("box key " + keyCode);
        }

        protected void showNotify() {
            System.out.println("box shown");
        }
    }
}
