import javax.microedition.rms.RecordStore;

/**
 * A store whose entry a compaction moves: "before" is made ahead of it and deleted, so
 * the store's entry moves down a slot when its rewrites use the quota up. Sets its one
 * 1,000-byte record 10,000 times ("rewrote N" or "full after N"), then opens it again
 * and prints "stores NAMES record SEQ".
 */
public class QuotaMoved extends QuotaMidlet {
    protected void startApp() {
        try {
            RecordStore before = RecordStore.openRecordStore("before", true);
            QuotaRecords.open().closeRecordStore();
            before.closeRecordStore();
            RecordStore.deleteRecordStore("before");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        super.startApp();
    }

    void run(RecordStore store) throws Exception {
        int id = store.addRecord(QuotaRecords.make(3, 0, SMALL), 0, SMALL);
        int n = 0;
        try {
            for (; n < 10000; ++n) {
                store.setRecord(id, QuotaRecords.make(3, n, SMALL), 0, SMALL);
            }
            System.out.println("rewrote " + n);
        } catch (Exception e) {
            System.out.println("full after " + n + ": " + e);
        }
        RecordStore again = QuotaRecords.open();
        String[] names = RecordStore.listRecordStores();
        StringBuffer list = new StringBuffer();
        for (int i = 0; i < names.length; ++i) {
            list.append(i > 0 ? "," : "").append(names[i]);
        }
        System.out.println("stores " + list + " record " + QuotaRecords.seqOf(3, again.getRecord(id), SMALL));
        again.closeRecordStore();
    }
}
