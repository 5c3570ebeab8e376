import javax.microedition.rms.RecordStoreFullException;
import javax.microedition.rms.RecordStore;

/** Adds 1,000-byte records until the store is full: "filled N". */
public class QuotaFill extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
        int n = 0;
        try {
            for (;; ++n) {
                store.addRecord(QuotaRecords.make(1, n, SMALL), 0, SMALL);
            }
        } catch (RecordStoreFullException e) {
            System.out.println("filled " + n);
        }
    }
}
