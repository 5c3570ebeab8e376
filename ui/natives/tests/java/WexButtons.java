import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexButton;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexKeyEvent;

/** Presses a toolkit button from Java: select down and up come back as PUSHED events. */
public class WexButtons implements UiEventListener {
    private static final Object lock = new Object();
    private static int received;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        if (e.getEventID() == WexButton.PUSHED) {
            System.out.println("pushed " + e.getParam(1) + "," + e.getParam(2) + " type " + e.getType());
            synchronized (lock) {
                received++;
                lock.notifyAll();
            }
        }
        e.notifyDone();
    }

    private static void awaitEvents(int count) throws InterruptedException {
        synchronized (lock) {
            while (received < count) {
                lock.wait();
            }
        }
    }

    public static void main(String[] args) throws InterruptedException {
        UiEventHandler.setListener(new WexButtons());
        new UiEventThread().startAndWait();
        WexButton b = new WexButton(3);
        System.out.println("button type " + b.getType() + " no " + WexButton.BUTTON_NO + " pushed "
                + Integer.toHexString(WexButton.PUSHED));
        b.setText("OK");
        b.setText(null);
        b.setState(WexComponent.FOCUSED);
        System.out.println("state " + b.getState());
        b.processKeyEvent(WexKeyEvent.PRESSED, WexKeyEvent.KEY_SELECT, '\0');
        awaitEvents(1);
        System.out.println("pressed " + b.isPressed());
        int held = b.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_DOWN, '\0');
        b.processKeyEvent(WexKeyEvent.RELEASED, WexKeyEvent.KEY_SELECT, '\0');
        awaitEvents(2);
        System.out.println("held down " + held + " pressed " + b.isPressed());
        b.setPressed(true);
        System.out.println("set pressed " + b.isPressed());
        b.dispose();
        System.out.println("disposed " + b.getHandle());
        System.exit(0);  // the event thread would keep the VM running
    }
}
