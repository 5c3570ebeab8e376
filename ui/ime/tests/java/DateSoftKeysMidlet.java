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
import javax.microedition.midlet.MIDlet;

/**
 * A form with two commands on its soft keys and a date field: the date editor takes the
 * soft keys while it is open, and each command prints its label when it runs; the exit
 * command ends the MIDlet.
 */
public class DateSoftKeysMidlet extends MIDlet implements CommandListener, ItemStateListener {
    private final TimeZone utc = TimeZone.getTimeZone("GMT");

    protected void startApp() {
        Form form = new Form("Dates");
        DateField day = new DateField("Day", DateField.DATE, utc);
        Calendar c = Calendar.getInstance(utc);
        c.setTime(new Date(0));
        c.set(Calendar.YEAR, 2006);
        day.setDate(c.getTime());
        form.append(day);
        form.addCommand(new Command("Quit", Command.EXIT, 1));
        form.addCommand(new Command("Next", Command.SCREEN, 1));
        form.setCommandListener(this);
        form.setItemStateListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("form shown");
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        if (c.getCommandType() == Command.EXIT) {
            notifyDestroyed();
        }
    }

    public void itemStateChanged(Item item) {
        Calendar c = Calendar.getInstance(utc);
        c.setTime(((DateField) item).getDate());
        System.out.println("saved " + c.get(Calendar.YEAR));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
