import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexCheckBox;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexImplicitList;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexList;
import com.ombrel.wex.WexListBox;
import com.ombrel.wex.WexRadioButton;

/**
 * Drives the toolkit's list widgets from Java: items and titles through the list
 * natives, keys that move the focus and select, and the selection events coming back
 * on the event thread in order.
 */
public class WexLists implements UiEventListener {
    private static final Object lock = new Object();
    private static int selections;

    public void handleUiEvent(int[] event, int length) {
        if (event[0] != UiEventHandler.TYPE_GUI) {
            return;
        }
        AbstractWexGUIEvent e = AbstractWexGUIEvent.fromEventWords(event);
        if (e.getEventID() == WexList.SELECTION_CHANGED) {
            System.out.println("selection type " + e.getType() + " item " + e.getParam(1) + " " + e.getParam(2)
                    + " was " + e.getParam(3));
        }
        e.notifyDone();
        if (e.getEventID() == WexList.SELECTION_CHANGED) {
            synchronized (lock) {
                selections++;
                lock.notifyAll();
            }
        }
    }

    private static void waitFor(int count) throws InterruptedException {
        synchronized (lock) {
            while (selections < count) {
                lock.wait();
            }
        }
    }

    private static void fill(WexList list, String[] texts) {
        for (int i = 0; i < texts.length; i++) {
            list.insertItem(i);
            list.setText(i, texts[i]);
        }
    }

    private static int click(WexListBox box, int key) {
        return box.processKeyEvent(WexKeyEvent.CLICKED, key, '\0');
    }

    public static void main(String[] args) throws InterruptedException {
        UiEventHandler.setListener(new WexLists());
        new UiEventThread().startAndWait();
        System.out.println("types " + WexCheckBox.CHECK_BOX_NO + " " + WexRadioButton.RADIO_BUTTON_NO + " "
                + WexImplicitList.IMPLICIT_LIST_NO + " wrap " + WexList.WRAP_DEFAULT + WexList.WRAP_ON
                + WexList.WRAP_OFF + " event " + WexList.SELECTION_CHANGED + " image "
                + WexList.getPrefImageWidth() + "x" + WexList.getPrefImageHeight());

        WexCheckBox check = new WexCheckBox(7);
        fill(check, new String[] {"One", "Two", null});
        check.setTitle("Pick");
        check.setTitle(null);
        check.setWrapPolicy(WexList.WRAP_OFF);
        System.out.println("check type " + check.getType() + " size " + check.getSize() + " focus "
                + check.getFocusedIndex() + " wrap " + check.getWrapPolicy());
        check.setState(WexComponent.ACTIVE);
        click(check, WexKeyEvent.KEY_DOWN);
        click(check, WexKeyEvent.KEY_SELECT);
        waitFor(1);
        click(check, WexKeyEvent.KEY_SELECT);
        waitFor(2);
        System.out.println("check focus " + check.getFocusedIndex() + " selected " + check.isSelected(1)
                + " state " + check.getState());

        WexRadioButton radio = new WexRadioButton(8);
        fill(radio, new String[] {"A", "B", "C"});
        radio.setSelected(2, true);
        radio.setSelected(0, true);
        System.out.println("radio selected " + radio.getSelectedIndex() + " " + radio.isSelected(2));
        radio.removeItem(0);
        System.out.println("radio after remove " + radio.getSelectedIndex() + " size " + radio.getSize());

        WexImplicitList menu = new WexImplicitList(9);
        fill(menu, new String[] {"Open", "Save", "Quit"});
        menu.setFocusedIndex(2);
        System.out.println("implicit selected " + menu.getSelectedIndex());
        menu.setState(WexComponent.ACTIVE);
        click(menu, WexKeyEvent.KEY_SELECT);
        waitFor(3);
        System.out.println("implicit state " + menu.getState());

        check.dispose();
        radio.dispose();
        menu.dispose();
        System.out.println("disposed " + check.getHandle() + " " + radio.getHandle() + " " + menu.getHandle());
        WexRadioButton bad = new WexRadioButton(1);
        System.out.println("focus past the end");
        bad.setFocusedIndex(1);
        System.out.println("not reached");
    }
}
