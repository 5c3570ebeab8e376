import javax.microedition.rms.RecordStoreFullException;
import javax.microedition.rms.RecordStore;

/** Sets one 1,000-byte record 10,000 times: "rewrote N", or "full after N". */
public class QuotaRewrite extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
        byte[] bytes = QuotaRecords.make(2, 0, SMALL);
        int id = store.getNumRecords() > 0 ? store.getNextRecordID() - 1 : store.addRecord(bytes, 0, SMALL);
        int n = 0;
        try {
            for (; n < 10000; ++n) {
                store.setRecord(id, bytes, 0, SMALL);
            }
            System.out.println("rewrote " + n);
        } catch (RecordStoreFullException e) {
            System.out.println("full after " + n);
        }
    }
}
