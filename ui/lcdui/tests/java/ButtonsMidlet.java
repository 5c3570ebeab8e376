import com.ombrel.wex.WexComponent;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

/**
 * A HYPERLINK string, a BUTTON image and an interactive gauge, each on a row of its own;
 * the item commands, the gauge's values and the sizes are printed. After the gauge's
 * second change the toolkit's language direction becomes right-to-left.
 */
public class ButtonsMidlet extends MIDlet implements CommandListener, ItemCommandListener, ItemStateListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private int changes;

    protected void startApp() {
        Form form = new Form("Buttons");
        StringItem link = new StringItem(null, "Link", Item.HYPERLINK);
        link.setDefaultCommand(new Command("Go", Command.ITEM, 1));
        link.setItemCommandListener(this);
        link.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        form.append(link);
        int[] rgb = new int[20 * 10];
        for (int i = 0; i < rgb.length; ++i) {
            rgb[i] = 0xFFFF0000;
        }
        ImageItem image = new ImageItem(null, Image.createRGBImage(rgb, 20, 10, false), Item.LAYOUT_NEWLINE_AFTER,
                "red", Item.BUTTON);
        image.setDefaultCommand(new Command("Shot", Command.ITEM, 1));
        image.setItemCommandListener(this);
        form.append(image);
        Gauge gauge = new Gauge(null, true, 10, 5);
        form.append(gauge);
        form.addCommand(exit);
        form.setCommandListener(this);
        form.setItemStateListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("sizes " + size(link) + " " + size(image) + " " + size(gauge) + " end");
        System.out.println("buttons shown");
    }

    private static String size(Item item) {
        return item.getPreferredWidth() + "x" + item.getPreferredHeight();
    }

    public void commandAction(Command c, Item item) {
        System.out.println("item command " + c.getLabel() + " on "
                + (item instanceof StringItem ? ((StringItem) item).getText() : ((ImageItem) item).getAltText()));
    }

    public void itemStateChanged(Item item) {
        System.out.println("gauge " + ((Gauge) item).getValue());
        if (++changes == 2) {
            WexComponent.setGrobalLanguageDirection(WexComponent.DIR_RTL);
            System.out.println("rtl");
        }
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
