import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/** Reads the store "journal" back and says whether it holds exactly what was written. */
public class RmsChecker extends MIDlet {
    protected void startApp() {
        try {
            RecordStore store = RecordStore.openRecordStore("journal", false);
            System.out.println("checked: " + RmsRecords.check(store));
            store.closeRecordStore();
        } catch (Exception e) {
            System.out.println("checker: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
