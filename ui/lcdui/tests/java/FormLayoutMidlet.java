import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

/**
 * A form of unlabelled coloured blocks with every layout directive, a button and a
 * block far below the screen; traversal, pointer events and commands are printed.
 */
public class FormLayoutMidlet extends MIDlet implements CommandListener, ItemCommandListener {
    private final Command exit = new Command("Exit", Command.EXIT, 1);
    private final Command press = new Command("Press", Command.ITEM, 1);
    private List drinks;

    protected void startApp() {
        Form form = new Form("Rows");
        // Row 1: bottom (default), top and centred blocks of different heights.
        form.append(new Block("A", 0xFF0000, 60, 20, 60, 20, Item.LAYOUT_DEFAULT));
        form.append(new Block("B", 0x00FF00, 60, 30, 60, 30, Item.LAYOUT_TOP));
        form.append(new Block("C", 0x0000FF, 60, 10, 60, 10, Item.LAYOUT_VCENTER));
        // Row 2: an expanding block that also fills the row's height, then a plain one.
        form.append(new Block("D", 0xFF00FF, 20, 10, 40, 10,
                Item.LAYOUT_NEWLINE_BEFORE | Item.LAYOUT_EXPAND | Item.LAYOUT_VEXPAND));
        form.append(new Block("E", 0x00FFFF, 40, 24, 40, 24, Item.LAYOUT_DEFAULT));
        // Row 3: right alignment starts a row; a shrunk block grows back to fill it.
        form.append(new Block("F", 0xFFFF00, 50, 10, 50, 10, Item.LAYOUT_RIGHT | Item.LAYOUT_2));
        form.append(new Block("G", 0x808080, 30, 10, 100, 10, Item.LAYOUT_SHRINK | Item.LAYOUT_NEWLINE_AFTER));
        // Row 4: centred, with a preferred size locked by the application.
        Block k = new Block("K", 0x800000, 10, 10, 10, 10, Item.LAYOUT_CENTER);
        k.setPreferredSize(40, 16);
        form.append(k);
        // Rows 5 and 6: the second block does not fit beside the first.
        form.append(new Block("I", 0x008000, 150, 10, 150, 10, Item.LAYOUT_LEFT));
        form.append(new Block("J", 0x000080, 150, 10, 150, 10, Item.LAYOUT_DEFAULT));
        StringItem button = new StringItem(null, "Go", Item.BUTTON);
        button.setDefaultCommand(press);
        button.setItemCommandListener(this);
        form.append(button);
        Spacer tall = new Spacer(10, 400);
        tall.setLayout(Item.LAYOUT_NEWLINE_BEFORE);
        form.append(tall);
        form.append(new Block("Z", 0x008080, 40, 20, 40, 20, Item.LAYOUT_NEWLINE_BEFORE));
        form.addCommand(exit);
        form.setCommandListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("layout " + form.getWidth() + "x" + form.getHeight() + " go "
                + button.getPreferredWidth() + "x" + button.getPreferredHeight());
        System.out.println("k size " + k.getPreferredWidth() + "x" + k.getPreferredHeight());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        if (d == drinks) {
            System.out.println("drinks " + (c == List.SELECT_COMMAND ? "SELECT " : c.getLabel() + " ")
                    + drinks.getSelectedIndex());
            notifyDestroyed();
            return;
        }
        System.out.println("command " + c.getLabel());
        if (c == exit) {
            drinks = new List("Drinks", List.IMPLICIT, new String[] {"Tea", "Milk", "Rum"}, null);
            drinks.setCommandListener(this);
            Display.getDisplay(this).setCurrent(drinks);
        }
    }

    public void commandAction(Command c, Item item) {
        System.out.println("item command " + c.getLabel());
    }

    /** A block of one colour with fixed sizes that reports traversal and the pointer. */
    static class Block extends CustomItem {
        private final String name;
        private final int colour;
        private final int minW;
        private final int minH;
        private final int prefW;
        private final int prefH;

        Block(String name, int colour, int minW, int minH, int prefW, int prefH, int layout) {
            super(null);
            this.name = name;
            this.colour = colour;
            this.minW = minW;
            this.minH = minH;
            this.prefW = prefW;
            this.prefH = prefH;
            setLayout(layout);
        }

        protected int getMinContentWidth() {
            return minW;
        }

        protected int getMinContentHeight() {
            return minH;
        }

        protected int getPrefContentWidth(int height) {
            return prefW;
        }

        protected int getPrefContentHeight(int width) {
            return prefH;
        }

        protected void paint(Graphics g, int w, int h) {
            g.setColor(colour);
            g.fillRect(0, 0, w, h);
        }

        protected boolean traverse(int dir, int vw, int vh, int[] rect) {
            System.out.println("traverse " + name);
            return false;
        }

        protected void pointerPressed(int x, int y) {
            System.out.println(name + " pressed " + x + "," + y);
        }

        protected void pointerDragged(int x, int y) {
            System.out.println(name + " dragged " + x + "," + y);
        }

        protected void pointerReleased(int x, int y) {
            System.out.println(name + " released " + x + "," + y);
        }
    }
}
