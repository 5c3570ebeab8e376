import javax.microedition.rms.RecordStore;

/** Adds 1,000 records of 100 bytes to one store, reads them back ten times and prints the rates. */
public class RmsBench {
    static final int RECORDS = 1000;
    static final int READS = 10;

    public static void main(String[] args) throws Exception {
        try {
            RecordStore.deleteRecordStore("bench");
        } catch (Exception e) {
            // a fresh folder has none
        }
        RecordStore store = RecordStore.openRecordStore("bench", true);
        byte[] record = new byte[100];
        long start = System.currentTimeMillis();
        for (int i = 0; i < RECORDS; ++i) {
            record[0] = (byte) i;
            store.addRecord(record, 0, record.length);
        }
        long added = System.currentTimeMillis();
        int sum = 0;
        for (int pass = 0; pass < READS; ++pass) {
            for (int id = 1; id <= RECORDS; ++id) {
                sum += store.getRecord(id)[0];
            }
        }
        long read = System.currentTimeMillis();
        store.closeRecordStore();
        System.out.println("adds per second: " + rate(RECORDS, added - start) + " (" + (added - start) + " ms for "
                + RECORDS + ")");
        System.out.println("reads per second: " + rate(RECORDS * READS, read - added) + " (" + (read - added)
                + " ms for " + RECORDS * READS + ", checksum " + sum + ")");
    }

    static long rate(int count, long ms) {
        return ms <= 0 ? count * 1000L : count * 1000L / ms;
    }
}
