import javax.microedition.rms.RecordStore;

/**
 * "fill" adds 1,000-byte records to one store until it reports itself full; "open" opens
 * it again, reads its last record and adds one more (which finds it full). Each prints
 * what it met.
 */
public class RmsFull {
    public static void main(String[] args) throws Exception {
        RecordStore store = RecordStore.openRecordStore("full", true);
        byte[] record = new byte[1000];
        int added = 0;
        try {
            if (args[0].equals("fill")) {
                for (;; ++added) {
                    record[0] = (byte) added;
                    store.addRecord(record, 0, record.length);
                }
            }
            int last = store.getNextRecordID() - 1;
            System.out.println("opened with " + store.getNumRecords() + ", last record " + store.getRecord(last)[0]);
            store.addRecord(record, 0, record.length);
        } catch (Throwable e) {
            System.out.println("after " + added + ": " + e.getClass().getName());
        }
        System.out.println("available " + store.getSizeAvailable() + " size " + store.getSize());
        store.closeRecordStore();
    }
}
