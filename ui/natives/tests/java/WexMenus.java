import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexCommandMenu;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexList;

/** Chooses from a toolkit command menu in Java: digits and the back soft key come back as events. */
public class WexMenus implements UiEventListener {
    private static final Object lock = new Object();
    private static int received;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        int id = e.getEventID();
        if (id == WexList.SELECTION_CHANGED) {
            System.out.println("chosen " + e.getParam(1) + " " + e.getParam(2) + " was " + e.getParam(3));
        } else if (id == WexCommandMenu.CANCELED) {
            System.out.println("canceled type " + e.getType());
        }
        e.notifyDone();
        if (id == WexList.SELECTION_CHANGED || id == WexCommandMenu.CANCELED) {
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
        UiEventHandler.setListener(new WexMenus());
        new UiEventThread().startAndWait();
        WexCommandMenu m = new WexCommandMenu(1);
        System.out.println("menu type " + m.getType() + " no " + WexCommandMenu.COMMAND_MENU_NO + " canceled "
                + Integer.toHexString(WexCommandMenu.CANCELED));
        for (int i = 0; i < 3; ++i) {
            m.insertItem(i);
            m.setText(i, "Command " + i);
        }
        m.setState(WexComponent.FOCUSED);
        m.processKeyEvent(WexKeyEvent.CLICKED, 2, '\0');
        awaitEvents(1);
        m.processKeyEvent(WexKeyEvent.CLICKED, WexKeyEvent.KEY_SOFT1, '\0');
        awaitEvents(2);
        m.dispose();
        System.out.println("disposed " + m.getHandle());
        System.exit(0);
    }
}
