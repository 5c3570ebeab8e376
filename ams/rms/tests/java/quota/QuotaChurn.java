import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreFullException;

/**
 * Deletes what an earlier run left, then adds a 1,000-byte record and deletes the one
 * before, for ever: "ack N" after each; a full store says "full" and tries again a
 * little later, so that the run goes on until it is killed.
 */
public class QuotaChurn extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
        for (RecordEnumeration left = store.enumerateRecords(null, null, false); left.hasNextElement();) {
            store.deleteRecord(left.nextRecordId());
        }
        int previous = 0;
        for (int n = 1;; ++n) {
            try {
                int id = store.addRecord(QuotaRecords.make(0, n, SMALL), 0, SMALL);
                if (previous != 0) {
                    store.deleteRecord(previous);
                }
                previous = id;
                System.out.println("ack " + n);
            } catch (RecordStoreFullException e) {
                System.out.println("full");
                Thread.sleep(100);
            }
        }
    }
}
