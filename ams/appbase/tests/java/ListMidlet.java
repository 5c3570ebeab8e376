import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.List;
import javax.microedition.midlet.MIDlet;

/**
 * Shows an implicit List titled with the suite's name, whose entries are the
 * comma-separated "List-Entries" attribute: the picture another screen is compared with.
 */
public class ListMidlet extends MIDlet implements CommandListener {
    protected void startApp() {
        String entries = getAppProperty("List-Entries");
        int n = 1;
        for (int i = 0; i < entries.length(); i++) {
            if (entries.charAt(i) == ',') {
                n++;
            }
        }
        String[] names = new String[n];
        int start = 0;
        for (int i = 0; i < n; i++) {
            int end = entries.indexOf(',', start);
            names[i] = entries.substring(start, end < 0 ? entries.length() : end);
            start = end + 1;
        }
        List list = new List(getAppProperty("MIDlet-Name"), List.IMPLICIT, names, null);
        list.setCommandListener(this);
        Display.getDisplay(this).setCurrent(list);
        System.out.println("list shown");
    }

    public void commandAction(Command c, Displayable d) {
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
