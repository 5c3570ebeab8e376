import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * What a record-store application does to the handset's shared quota, one subclass a
 * step; each prints what it got, then "end size N available N" of its store and
 * "done STEP".
 */
public abstract class QuotaMidlet extends MIDlet {
    static final int SLOTS = 8, SLOT_SIZE = 20000, SMALL = 1000;

    protected void startApp() {
        String step = getClass().getName();
        try {
            RecordStore store = QuotaRecords.open();
            run(store);
            QuotaRecords.report(store, "end");
            store.closeRecordStore();
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        System.out.println("done " + step);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    abstract void run(RecordStore store) throws Exception;
}
