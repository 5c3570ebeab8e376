import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.security.DialogEventThread;
import javax.microedition.midlet.MIDlet;

/** Prints each event with the reader it reached: the application's UI queues or a dialog's. */
public class DialogMidlet extends MIDlet {
    protected void startApp() {
        UiEventHandler.setListener(new Printer("ui"));
        DialogEventThread.setListener(new Printer("dialog"));
        DialogEventThread.ensureStarted();
        DialogEventThread.ensureStarted();  // once per run: the second call finds it running
        System.out.println("ready");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }

    static final class Printer implements UiEventListener {
        private final String reader;

        Printer(String reader) {
            this.reader = reader;
        }

        public void handleUiEvent(int[] event, int length) {
            StringBuffer line = new StringBuffer(reader);
            for (int i = 0; i < length; ++i) {
                line.append(' ').append(event[i]);
            }
            System.out.println(line.toString());
        }
    }
}
