import javax.microedition.rms.RecordStore;

/** Adds and reads 1,000 records of 100 bytes in one store and prints the rates. */
public class RmsBench {
    static final int RECORDS = 1000;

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
        for (int id = 1; id <= RECORDS; ++id) {
            sum += store.getRecord(id)[0];
        }
        long read = System.currentTimeMillis();
        store.closeRecordStore();
        System.out.println("adds per second: " + rate(added - start) + " (" + (added - start) + " ms for " + RECORDS + ")");
        System.out.println("reads per second: " + rate(read - added) + " (" + (read - added) + " ms for " + RECORDS
                + ", checksum " + sum + ")");
    }

    static long rate(long ms) {
        return ms <= 0 ? RECORDS * 1000L : RECORDS * 1000L / ms;
    }
}
