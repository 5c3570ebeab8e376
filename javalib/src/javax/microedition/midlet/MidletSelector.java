package javax.microedition.midlet;

import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;

/**
 * The MIDlet the host starts for a suite of several MIDlets: it lists the suite's
 * MIDlet-n entries on the console and starts the one whose number key is pressed.
 */
public class MidletSelector extends MIDlet implements UiEventListener {
    private static final int MAX_MIDLETS = 9;

    private final String[] names = new String[MAX_MIDLETS];
    private final String[] classes = new String[MAX_MIDLETS];
    private int count;

    protected void startApp() {
        nativeNotifySelectorResumed();
        if (count == 0) {
            readSuite();
        }
        System.out.println("Select a MIDlet:");
        for (int i = 0; i < count; i++) {
            System.out.println("  " + (i + 1) + ". " + names[i]);
        }
        UiEventHandler.setListener(this);
    }

    protected void pauseApp() {
        nativeNotifySelectorGoesHidden();
    }

    protected void destroyApp(boolean unconditional) {
        UiEventHandler.setListener(null);
    }

    public void handleUiEvent(int[] event, int length) {
        if (length < 4 || event[0] != UiEventHandler.TYPE_KEY || event[1] != UiEventHandler.KEY_PRESSED) {
            return;
        }
        int digit = event[3] - '1';
        if (digit >= 0 && digit < count) {
            choose(digit);
        }
    }

    private void choose(int index) {
        UiEventHandler.setListener(null);
        nativeNotifySelectorGoesHidden();
        System.out.println("Starting " + names[index]);
        MIDlet chosen;
        try {
            chosen = create(classes[index]);
        } catch (Exception e) {
            System.out.println("Cannot start " + classes[index] + ": " + e);
            UiEventHandler.setListener(this);
            return;
        }
        // From here an application, not the selector, is in the foreground.
        nativeSetAppStart();
        chosen.start();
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
            names[count] = entry.substring(0, first).trim();
            classes[count] = entry.substring(second + 1).trim();
            count++;
        }
    }

    private static native void nativeNotifySelectorResumed();

    private static native void nativeNotifySelectorGoesHidden();

    static native void nativeSetAppStart();

    static native void register();
}
