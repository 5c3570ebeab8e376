import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexContainer;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexMIDP;

/** Drives a toolkit component from Java and reads its events back on the UI event thread. */
public class WexEvents implements UiEventListener {
    private static final Object lock = new Object();
    private static int received;
    private static int handle;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        String who = e.getComponentHandle() == handle ? "component" : String.valueOf(e.getComponentHandle());
        System.out.println("event " + Integer.toHexString(e.getEventID()) + " " + who + " type " + e.getType()
                + " words " + length);
        e.notifyDone();
        synchronized (lock) {
            received++;
            lock.notifyAll();
        }
    }

    private static void awaitEvents(int count) throws InterruptedException {
        synchronized (lock) {
            while (received < count) {
                lock.wait();
            }
        }
    }

    public static void main(String[] args) throws InterruptedException {
        UiEventHandler.setListener(new WexEvents());
        new UiEventThread().startAndWait();
        System.out.println("started " + WexComponent.isStarted() + " graphics " + (WexComponent.getGraphics() != -1));
        System.out.println("constants " + WexComponent.ACTIVE + " " + WexKeyEvent.KEEP_FOCUS_NO + " "
                + WexMIDP.ALERT + " " + AbstractWexGUIEvent.OCCUPY_INPUT);
        WexContainer c = new WexContainer(7);
        handle = c.getHandle();
        c.setLocation(4, 5);
        c.setSize(100, 50);
        System.out.println("geometry " + c.getX() + "," + c.getY() + " " + c.getWidth() + "x" + c.getHeight()
                + " type " + c.getType() + " state " + c.getState());
        c.setState(WexComponent.FOCUSED);
        int r = c.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SELECT, '\0');
        System.out.println("select " + r + " state " + c.getState());
        awaitEvents(1);
        r = c.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SELECT, '\0');
        System.out.println("select " + r + " state " + c.getState());
        awaitEvents(2);
        c.show(WexComponent.getGraphics());
        c.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
        awaitEvents(3);
        c.dispose();
        System.out.println("disposed " + c.getHandle());
        // Toolkit misuse ends the run.
        c = new WexContainer(8);
        System.out.println("bad size");
        c.setSize(-1, 5);
        System.out.println("not reached");
    }
}
