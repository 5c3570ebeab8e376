import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

import com.ombrel.micro.lcdui.LocalizedTextBox;
import com.ombrel.micro.lcdui.LocalizedTextField;

/**
 * Text boxes of every constraint kind one after the other (the last ones localized) (OK on the right soft key prints
 * the text and shows the next), then a form with a text field and date fields whose changes
 * are printed.
 */
public class TextEntryMidlet extends MIDlet implements CommandListener, ItemStateListener {
    // {constraints, maximum size}; the initial text of every box is "".
    private static final int[][] CASES = {
        {TextField.ANY, 10}, {TextField.ANY, 5}, {TextField.NUMERIC, 6}, {TextField.NUMERIC, 6},
        {TextField.DECIMAL, 8}, {TextField.DECIMAL, 8}, {TextField.PHONENUMBER, 20}, {TextField.EMAILADDR, 30},
        {TextField.URL, 30}, {TextField.ANY | TextField.PASSWORD, 8}, {TextField.ANY, 10},
        {TextField.PHONENUMBER, 20}, {TextField.PHONENUMBER, 20},
    };
    /** The first case of the localized text box, which adds the handset's check by kind. */
    private static final int LOCALIZED = 11;
    private final Command ok = new Command("OK", Command.OK, 1);
    private final TimeZone utc = TimeZone.getTimeZone("GMT");
    private Display display;
    private TextBox box;
    private int index;
    private TextField field;
    private DateField day;
    private DateField clock;
    private TextField mail;

    protected void startApp() {
        display = Display.getDisplay(this);
        showCase(0);
    }

    private void showCase(int i) {
        index = i;
        String text = i == LOCALIZED - 1 ? "keep" : "";
        box = i >= LOCALIZED ? new LocalizedTextBox("Case " + i, text, CASES[i][1], CASES[i][0])
                : new TextBox("Case " + i, text, CASES[i][1], CASES[i][0]);
        if (i == LOCALIZED) {
            System.out.println("property " + LocalizedTextBox.nativeGetAppProperty("MIDlet-Name") + " "
                    + LocalizedTextBox.nativeGetAppProperty("No-Such-Property"));
        }
        box.addCommand(ok);
        box.setCommandListener(this);
        display.setCurrent(box);
        System.out.println("case " + i + " shown");
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("case " + index + ": [" + escaped(box.getString()) + "]");
        if (index + 1 < CASES.length) {
            showCase(index + 1);
        } else {
            showForm();
        }
    }

    private void showForm() {
        Form form = new Form("Form");
        field = new TextField("Name", "", 10, TextField.ANY);
        day = new DateField("Day", DateField.DATE, utc);
        Calendar c = Calendar.getInstance(utc);
        c.setTime(new Date(0));
        c.set(Calendar.YEAR, 2006);
        c.set(Calendar.MONTH, Calendar.JANUARY);
        c.set(Calendar.DAY_OF_MONTH, 31);
        day.setDate(c.getTime());
        clock = new DateField("Clock", DateField.TIME, utc);
        DateField both = new DateField("Both", DateField.DATE_TIME, utc);
        c.set(Calendar.HOUR_OF_DAY, 10);
        c.set(Calendar.MINUTE, 20);
        both.setDate(c.getTime());
        form.append(field);
        form.append(day);
        form.append(clock);
        form.append(both);
        mail = new LocalizedTextField("Mail", "", 20, TextField.EMAILADDR);
        form.append(mail);
        form.setItemStateListener(this);
        display.setCurrent(form);
        System.out.println("form shown");
    }

    /** The text with every unit above ASCII as backslash-u and four hex digits. */
    private static String escaped(String s) {
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c < 0x80) {
                out.append(c);
            } else {
                String hex = Integer.toHexString(c);
                out.append("\\u");
                for (int k = hex.length(); k < 4; ++k) {
                    out.append('0');
                }
                out.append(hex);
            }
        }
        return out.toString();
    }

    private String when(DateField f) {
        Calendar c = Calendar.getInstance(utc);
        c.setTime(f.getDate());
        return c.get(Calendar.YEAR) + "-" + (c.get(Calendar.MONTH) + 1) + "-" + c.get(Calendar.DAY_OF_MONTH) + " "
                + c.get(Calendar.HOUR_OF_DAY) + ":" + c.get(Calendar.MINUTE);
    }

    public void itemStateChanged(Item item) {
        if (item == field || item == mail) {
            System.out.println(item.getLabel() + ": [" + escaped(((TextField) item).getString()) + "]");
        } else {
            System.out.println(item.getLabel() + ": " + when((DateField) item));
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
