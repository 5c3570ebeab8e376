import javax.microedition.rms.RecordStore;

/** The records of the journal test: record n's bytes follow from n alone. */
public final class RmsRecords {
    private static final int SIZE = 48;

    private RmsRecords() {
    }

    public static byte[] record(int id) {
        byte[] bytes = new byte[SIZE];
        bytes[0] = (byte) (id >> 24);
        bytes[1] = (byte) (id >> 16);
        bytes[2] = (byte) (id >> 8);
        bytes[3] = (byte) id;
        for (int k = 4; k < SIZE; ++k) {
            bytes[k] = (byte) (id * 7 + k * 13);
        }
        return bytes;
    }

    /** "intact n" when the store holds exactly records 1 to n as written, else what differs. */
    public static String check(RecordStore store) throws Exception {
        int count = store.getNumRecords();
        if (store.getNextRecordID() != count + 1) {
            return "damaged: " + count + " records, next id " + store.getNextRecordID();
        }
        for (int id = 1; id <= count; ++id) {
            byte[] expected = record(id);
            byte[] found = store.getRecord(id);
            if (found == null || found.length != expected.length) {
                return "damaged: record " + id + " has the wrong size";
            }
            for (int k = 0; k < expected.length; ++k) {
                if (found[k] != expected[k]) {
                    return "damaged: record " + id + " byte " + k;
                }
            }
        }
        return "intact " + count;
    }
}
