import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexList;
import com.ombrel.wex.WexPopUpList;

/** Opens a toolkit pop-up from Java: it asks for the screen, and a choice comes back as an event. */
public class WexPopUps implements UiEventListener {
    private static final Object lock = new Object();
    private static int received;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        int id = e.getEventID();
        boolean counted = id == AbstractWexGUIEvent.OCCUPY_SCREEN || id == WexList.SELECTION_CHANGED;
        if (id == AbstractWexGUIEvent.OCCUPY_SCREEN) {
            System.out.println("occupy screen type " + e.getType());
        } else if (id == WexList.SELECTION_CHANGED) {
            System.out.println("chosen " + e.getParam(1) + " " + e.getParam(2) + " was " + e.getParam(3));
        }
        e.notifyDone();  // for the occupy event this opens the drop-down
        if (counted) {
            synchronized (lock) {
                received++;
                lock.notifyAll();
            }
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
        UiEventHandler.setListener(new WexPopUps());
        new UiEventThread().startAndWait();
        WexPopUpList p = new WexPopUpList(1);
        System.out.println("pop-up type " + p.getType() + " no " + WexPopUpList.POP_UP_LIST_NO);
        for (int i = 0; i < 3; ++i) {
            p.insertItem(i);
            p.setText(i, "Choice " + i);
        }
        p.setSize(100, 20);
        p.setState(WexComponent.FOCUSED);
        p.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SELECT, '\0');
        awaitEvents(1);
        p.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_DOWN, '\0');
        p.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SELECT, '\0');
        awaitEvents(2);
        System.out.println("selected " + p.getSelectedIndex() + " state " + p.getState());
        p.dispose();
        System.out.println("disposed " + p.getHandle());
        System.exit(0);
    }
}
