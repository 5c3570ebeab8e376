import com.ombrel.display.DisplayManager;
import com.ombrel.micro.SystemOption;
import javax.microedition.midlet.MIDlet;

/** The display manager's and the system options' answers as the library sees them. */
public class DisplayManagerTest {
    static class Probe extends MIDlet {
        protected void startApp() {
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean unconditional) {
        }
    }

    public static void main(String[] args) {
        System.out.println("alert done: " + SystemOption.getOption("midp_alert_done"));
        System.out.println("time zone: " + SystemOption.getOption("default.timezone"));
        System.out.println("unknown: " + SystemOption.getOption("no.such.option"));
        // Characters above U+07FF need three bytes each in UTF-8.
        System.out.println("kana name: " + SystemOption.getOption("\u3042\u3044\u3046"));
        System.out.println("empty name: [" + SystemOption.getOption("") + "]");
        try {
            SystemOption.getOption(null);
            System.out.println("null name: no exception");
        } catch (NullPointerException e) {
            System.out.println("null name: NullPointerException");
        }

        String[] names = DisplayManager.getAccessClassNames();
        System.out.println("access classes: " + names.length);
        for (int i = 0; i < names.length; i++) {
            System.out.println("  " + names[i]);
        }
        tryName(names.length);
        tryName(-1);

        System.out.println("new MIDlet state: " + DisplayManager.getMIDletState(new Probe()));
        DisplayManager.displayableChanged(DisplayManager.KIND_NONE, false);
        DisplayManager.displayableChanged(3, false);
        DisplayManager.displayableChanged(3, true);
        System.out.println("displayable kinds told");
    }

    static void tryName(int index) {
        try {
            System.out.println("name " + index + ": " + DisplayManager.getAccessClassName(index));
        } catch (IllegalArgumentException e) {
            System.out.println("name " + index + ": IllegalArgumentException " + e.getMessage());
        }
    }
}
