import javax.microedition.rms.RecordStore;

/**
 * Sets the records of eight slots of 20,000 bytes in turn, for ever: record slot + 1
 * holds the latest SEQ of its slot; "resume SEQ" at the start, "ack SEQ" after each.
 */
public class QuotaKeep extends QuotaMidlet {
    void run(RecordStore store) throws Exception {
        while (store.getNumRecords() < SLOTS) {
            store.addRecord(QuotaRecords.make(store.getNumRecords(), 0, SLOT_SIZE), 0, SLOT_SIZE);
        }
        int seq = 0;
        for (int slot = 0; slot < SLOTS; ++slot) {
            seq = Math.max(seq, QuotaRecords.seqOf(slot, store.getRecord(slot + 1), SLOT_SIZE));
        }
        System.out.println("resume " + seq);
        for (++seq;; ++seq) {
            int slot = seq % SLOTS;
            store.setRecord(slot + 1, QuotaRecords.make(slot, seq, SLOT_SIZE), 0, SLOT_SIZE);
            System.out.println("ack " + seq);
        }
    }
}
