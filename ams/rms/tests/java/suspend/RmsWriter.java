import com.ombrel.micro.event.UiEventHandler;
import com.ombrel.micro.event.UiEventListener;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * Adds records to the store "journal" on a thread of its own until the 5 key stops it.
 * The suite's other stores come first in its store table, which every change rewrites up
 * to the changed store: the changes take long, so suspensions often arrive during one.
 */
public class RmsWriter extends MIDlet implements UiEventListener, Runnable {
    private volatile boolean stop;

    protected void startApp() {
        UiEventHandler.setListener(this);
        new Thread(this).start();
    }

    public void run() {
        try {
            for (int i = 0; i < 16; ++i) {
                RecordStore.openRecordStore("other" + i, true).closeRecordStore();
            }
            RecordStore store = RecordStore.openRecordStore("journal", true);
            System.out.println("writing");
            while (!stop) {
                int id = store.getNextRecordID();
                byte[] bytes = RmsRecords.record(id);
                if (store.addRecord(bytes, 0, bytes.length) != id) {
                    System.out.println("record " + id + " got another id");
                    return;
                }
            }
            System.out.println("stopped: " + RmsRecords.check(store));
            store.closeRecordStore();
        } catch (Exception e) {
            System.out.println("writer: " + e);
        }
    }

    public void handleUiEvent(int[] event, int length) {
        if (event[0] == UiEventHandler.TYPE_KEY && event[1] == UiEventHandler.KEY_PRESSED && event[3] == '5') {
            stop = true;
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
