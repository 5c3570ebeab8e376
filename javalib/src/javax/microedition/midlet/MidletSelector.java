package javax.microedition.midlet;

import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;

/**
 * The MIDlet the host starts for a suite of several MIDlets: it lists the suite's
 * MIDlet-n entries on the LCD (and on the console) under the suite's name. Up, down and
 * select or a tap on a row choose one, a number key starts its entry directly. A MIDlet
 * that cannot be created is reported by an alert, after which the list is back.
 *
 * The selector stands between the UI event thread and the display: a number key is the
 * selector's, every other event goes on to the display and so to the list.
 */
public class MidletSelector extends MIDlet implements UiEventListener {
    private static final int MAX_MIDLETS = 9;
    // The UI event that makes the display show its pending displayable.
    private static final int[] SET_CURRENT_EVENT = {5, 0, 0, 0, 0};

    private final MidletInfo[] midlets = new MidletInfo[MAX_MIDLETS];
    private int count;
    private Display display;
    private List list;
    // The entry chosen on the list, started once the display has let go of the event.
    private int chosen = -1;

    protected void startApp() {
        nativeNotifySelectorResumed();
        if (count == 0) {
            readSuite();
        }
        System.out.println("Select a MIDlet:");
        for (int i = 0; i < count; i++) {
            System.out.println("  " + (i + 1) + ". " + midlets[i].name);
        }
        if (list == null) {
            display = Display.getDisplay(this);
            list = buildList();
        }
        display.setCurrent(list);
        UiEventHandler.setListener(this);
    }

    protected void pauseApp() {
        nativeNotifySelectorGoesHidden();
    }

    protected void destroyApp(boolean unconditional) {
        UiEventHandler.setListener(null);
    }

    public void handleUiEvent(int[] event, int length) {
        if (length >= 4 && event[0] == UiEventHandler.TYPE_KEY && event[1] == UiEventHandler.KEY_PRESSED) {
            int digit = event[3] - '1';
            if (digit >= 0 && digit < count) {
                if (display.getCurrent() == list) {
                    choose(digit);
                }
                return;
            }
        }
        display.handleUiEvent(event, length);
        // A choice on the list is started here, outside the display's callback.
        int index = chosen;
        chosen = -1;
        if (index >= 0) {
            choose(index);
        }
    }

    private List buildList() {
        String[] names = new String[count];
        Image[] icons = new Image[count];
        for (int i = 0; i < count; i++) {
            names[i] = midlets[i].name;
            icons[i] = midlets[i].icon;
        }
        String title = getAppProperty("MIDlet-Name");
        List l = new List(title == null ? "" : title, List.IMPLICIT, names, icons);
        l.setCommandListener(new Starter());
        return l;
    }

    private void choose(int index) {
        MidletInfo info = midlets[index];
        nativeNotifySelectorGoesHidden();
        System.out.println("Starting " + info.name);
        MIDlet midlet;
        try {
            midlet = create(info.className);
        } catch (Throwable e) {
            System.out.println("Cannot start " + info.className + ": " + e);
            display.setCurrent(new LaunchFailedAlert(list.getTitle(), info.name), list);
            return;
        }
        // From here an application, not the selector, is in the foreground: the list
        // leaves the LCD at once (the MIDlet may take the UI events for itself, and then
        // the display would never see a posted switch), and the events go to the display.
        display.setCurrent(new NullDisplayable());
        display.handleUiEvent(SET_CURRENT_EVENT, SET_CURRENT_EVENT.length);
        UiEventHandler.setListener(display);
        nativeSetAppStart();
        midlet.start();
    }

    private void readSuite() {
        for (int n = 1; n <= MAX_MIDLETS; n++) {
            String entry = getAppProperty("MIDlet-" + n);
            if (entry == null) {
                break;
            }
            int first = entry.indexOf(',');
            int second = first < 0 ? -1 : entry.indexOf(',', first + 1);
            if (second < 0) {
                break;
            }
            midlets[count++] = new MidletInfo(entry.substring(0, first).trim(),
                    entry.substring(first + 1, second).trim(), entry.substring(second + 1).trim());
        }
    }

    /** One MIDlet-n entry: its name, its icon when the archive holds a loadable one, its class. */
    private static final class MidletInfo {
        final String name;
        final Image icon;
        final String className;

        MidletInfo(String name, String iconName, String className) {
            this.name = name;
            this.icon = loadIcon(iconName);
            this.className = className;
        }

        private static Image loadIcon(String iconName) {
            if (iconName.length() == 0) {
                return null;
            }
            try {
                return Image.createImage(iconName.charAt(0) == '/' ? iconName : "/" + iconName);
            } catch (Throwable e) {
                return null;  // a missing or broken icon leaves the row without one
            }
        }
    }

    /** The list's select: remembers the focused entry for the selector to start. */
    private final class Starter implements CommandListener {
        public void commandAction(Command c, Displayable d) {
            if (c == List.SELECT_COMMAND) {
                chosen = list.getSelectedIndex();
            }
        }
    }

    /** Says that the chosen MIDlet could not be started; the list follows it when its time is up. */
    private static final class LaunchFailedAlert extends Alert {
        LaunchFailedAlert(String title, String name) {
            super(title, "Cannot start " + name, null, null);
        }
    }

    private static native void nativeNotifySelectorResumed();

    private static native void nativeNotifySelectorGoesHidden();

    static native void nativeSetAppStart();

    static native void register();
}
