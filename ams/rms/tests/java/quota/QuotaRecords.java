import javax.microedition.rms.RecordStore;

/**
 * The records of the quota MIDlets: each holds its sequence number in its first four
 * bytes and a pattern of it and its slot after them, so that a reader tells a whole
 * record of one write from anything else.
 */
final class QuotaRecords {
    static final String STORE = "quota";

    private QuotaRecords() {
    }

    static RecordStore open() throws Exception {
        return RecordStore.openRecordStore(STORE, true);
    }

    static byte[] make(int slot, int seq, int size) {
        byte[] bytes = new byte[size];
        bytes[0] = (byte) (seq >> 24);
        bytes[1] = (byte) (seq >> 16);
        bytes[2] = (byte) (seq >> 8);
        bytes[3] = (byte) seq;
        for (int i = 4; i < size; ++i) {
            bytes[i] = (byte) (seq * 31 + i * 7 + slot);
        }
        return bytes;
    }

    /** The sequence number of a whole record of slot, or -1. */
    static int seqOf(int slot, byte[] bytes, int size) {
        if (bytes == null || bytes.length != size) {
            return -1;
        }
        int seq = ((bytes[0] & 0xFF) << 24) | ((bytes[1] & 0xFF) << 16) | ((bytes[2] & 0xFF) << 8) | (bytes[3] & 0xFF);
        byte[] expected = make(slot, seq, size);
        for (int i = 0; i < size; ++i) {
            if (bytes[i] != expected[i]) {
                return -1;
            }
        }
        return seq;
    }

    static void report(RecordStore store, String what) throws Exception {
        System.out.println(what + " size " + store.getSize() + " available " + store.getSizeAvailable());
    }
}
