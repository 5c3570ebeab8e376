import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import javax.microedition.midlet.MIDlet;

/** Prints the key events that reach it through the VM's UI event queues. */
public class KeyMidlet extends MIDlet implements UiEventListener {
    protected void startApp() {
        UiEventHandler.setListener(this);
        System.out.println("KeyMidlet started");
    }

    public void handleUiEvent(int[] event, int length) {
        if (event[0] == UiEventHandler.TYPE_KEY) {
            System.out.println("key " + event[1] + " " + event[2] + " " + (event[3] == 0 ? '-' : (char) event[3]));
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
