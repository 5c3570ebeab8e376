import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * The editing calls of a TextBox and of a TextField: one table of edits run on each, the
 * text (or the exception) printed after every edit. Then text edited while it is shown:
 * each press of the right soft key (Next) goes one step further and prints "step N":
 * 0 a box made with "XYbc", 1 a box made with "abc", 2 that box edited to "XYbc", 3 a
 * form of a gauge and a field made with "XYbc", 4 the same with a field made with "abc",
 * 5 that field edited to "XYbc"; 6 ends.
 */
public class TextEditsMidlet extends MIDlet implements CommandListener {
    private final Command next = new Command("Next", Command.OK, 1);
    private Display display;
    private int step;
    private TextBox box;
    private TextField field;

    /** The calls both classes have, so that one table serves both. */
    private abstract static class Text {
        abstract String getString();
        abstract void setString(String s);
        abstract void setChars(char[] data, int offset, int length);
        abstract int getChars(char[] data);
        abstract void insert(String s, int position);
        abstract void insert(char[] data, int offset, int length, int position);
        abstract void delete(int offset, int length);
        abstract int getMaxSize();
        abstract int setMaxSize(int max);
        abstract void setConstraints(int constraints);
        abstract int size();
    }

    private static Text of(final TextBox b) {
        return new Text() {
            String getString() { return b.getString(); }
            void setString(String s) { b.setString(s); }
            void setChars(char[] data, int offset, int length) { b.setChars(data, offset, length); }
            int getChars(char[] data) { return b.getChars(data); }
            void insert(String s, int position) { b.insert(s, position); }
            void insert(char[] data, int offset, int length, int position) { b.insert(data, offset, length, position); }
            void delete(int offset, int length) { b.delete(offset, length); }
            int getMaxSize() { return b.getMaxSize(); }
            int setMaxSize(int max) { return b.setMaxSize(max); }
            void setConstraints(int constraints) { b.setConstraints(constraints); }
            int size() { return b.size(); }
        };
    }

    private static Text of(final TextField f) {
        return new Text() {
            String getString() { return f.getString(); }
            void setString(String s) { f.setString(s); }
            void setChars(char[] data, int offset, int length) { f.setChars(data, offset, length); }
            int getChars(char[] data) { return f.getChars(data); }
            void insert(String s, int position) { f.insert(s, position); }
            void insert(char[] data, int offset, int length, int position) { f.insert(data, offset, length, position); }
            void delete(int offset, int length) { f.delete(offset, length); }
            int getMaxSize() { return f.getMaxSize(); }
            int setMaxSize(int max) { return f.setMaxSize(max); }
            void setConstraints(int constraints) { f.setConstraints(constraints); }
            int size() { return f.size(); }
        };
    }

    private static final String[] EDITS = {
        "insert XY at 1", "insert 12 at 99", "delete 0 2", "delete 3 5", "setChars ell", "setChars 2 5",
        "setMaxSize 2", "setMaxSize 0", "insert over max", "NUMERIC", "setString -1", "setString 1a", "kind 7",
        "getChars into 1", "setChars null",
    };

    private static void edit(Text t, int i) {
        switch (i) {
            case 0: t.insert("XY", 1); break;
            case 1: t.insert(new char[] {'-', '1', '2', '-'}, 1, 2, 99); break;
            case 2: t.delete(0, 2); break;
            case 3: t.delete(3, 5); break;
            case 4: t.setChars("hello".toCharArray(), 1, 3); break;
            case 5: t.setChars("abc".toCharArray(), 2, 5); break;
            case 6: System.out.print(t.setMaxSize(2) + " "); break;
            case 7: t.setMaxSize(0); break;
            case 8: t.insert("x", 0); break;
            case 9: t.setConstraints(TextField.NUMERIC); break;
            case 10: t.setString("-1"); break;
            case 11: t.setString("1a"); break;
            case 12: t.setConstraints(7); break;
            case 13: t.getChars(new char[1]); break;
            default: t.setChars(null, 0, 0); break;
        }
    }

    private static void runEdits(String who, Text t) {
        for (int i = 0; i < EDITS.length; ++i) {
            System.out.print(who + " " + EDITS[i] + ": ");
            try {
                edit(t, i);
                System.out.println("[" + t.getString() + "] size " + t.size() + " max " + t.getMaxSize());
            } catch (RuntimeException e) {
                System.out.println(e.getClass().getName());
            }
        }
    }

    protected void startApp() {
        display = Display.getDisplay(this);
        runEdits("box", of(new TextBox("Edit", "abc", 20, TextField.ANY)));
        runEdits("field", of(new TextField("Name", "abc", 20, TextField.ANY)));
        show(0);
    }

    private void show(int i) {
        step = i;
        if (i == 0 || i == 1) {
            box = new TextBox("Edit", i == 0 ? "XYbc" : "abc", 20, TextField.ANY);
            shown(box);
        } else if (i == 2) {
            box.insert("XY", 0);
            box.delete(2, 1);
        } else if (i == 3 || i == 4) {
            Form form = new Form("Edit");
            // The gauge takes the focus, so that no dotted focus frame (whose dots go on
            // from paint to paint) is drawn.
            form.append(new Gauge(null, true, 10, 5));
            field = new TextField("Name", i == 3 ? "XYbc" : "abc", 20, TextField.ANY);
            form.append(field);
            shown(form);
        } else if (i == 5) {
            field.insert("XY", 0);
            field.delete(2, 1);
        }
        System.out.println("step " + i);
        if (i == 6) {
            notifyDestroyed();
        }
    }

    private void shown(Displayable d) {
        d.addCommand(next);
        d.setCommandListener(this);
        display.setCurrent(d);
    }

    public void commandAction(Command c, Displayable d) {
        show(step + 1);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
