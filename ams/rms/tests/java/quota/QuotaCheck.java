import javax.microedition.rms.RecordStore;

/** Reads the eight slots of Keep back: "slot S seq SEQ", -1 for a damaged record. */
public class QuotaCheck extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
        for (int slot = 0; slot < SLOTS && slot < store.getNumRecords(); ++slot) {
            System.out.println("slot " + slot + " seq " + QuotaRecords.seqOf(slot, store.getRecord(slot + 1), SLOT_SIZE));
        }
    }
}
