import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordStore;

/**
 * Record stores over files a test damages: "fill" writes stores a and b of the running
 * suite (with deleted and rewritten records), "check" opens them again and prints every
 * record, or how the open or the read failed; "reopen" opens store a many times over and
 * prints each different failure once, with how often it came.
 */
public class RmsDamage {
    static final String[] STORES = {"a", "b"};

    public static void main(String[] args) throws Exception {
        if (args[0].equals("fill")) {
            fill();
        } else if (args[0].equals("reopen")) {
            reopen(Integer.parseInt(args[1]));
        } else {
            for (int i = 0; i < STORES.length; ++i) {
                check(STORES[i]);
            }
        }
        System.out.println("done");
    }

    static void fill() throws Exception {
        for (int s = 0; s < STORES.length; ++s) {
            RecordStore store = RecordStore.openRecordStore(STORES[s], true);
            for (int i = 1; i <= 12; ++i) {
                store.addRecord(content(STORES[s], i, i * 7 % 19), 0, i * 7 % 19);
            }
            store.deleteRecord(3);
            store.deleteRecord(8);
            store.setRecord(5, content(STORES[s], 50, 9), 0, 9);
            store.addRecord(content(STORES[s], 13, 11), 0, 11);
            store.closeRecordStore();
        }
    }

    /** More attempts than the VM has slots for open files, so that a file kept open by each shows. */
    static void reopen(int attempts) {
        java.util.Hashtable counts = new java.util.Hashtable();
        java.util.Vector order = new java.util.Vector();
        for (int i = 0; i < attempts; ++i) {
            String outcome;
            try {
                RecordStore.openRecordStore(STORES[0], false).closeRecordStore();
                outcome = "opened";
            } catch (Throwable e) {
                outcome = e.getClass().getName() + ": " + e.getMessage();
            }
            Integer count = (Integer) counts.get(outcome);
            if (count == null) {
                order.addElement(outcome);
            }
            counts.put(outcome, new Integer(count == null ? 1 : count.intValue() + 1));
        }
        for (int i = 0; i < order.size(); ++i) {
            System.out.println("a reopen " + counts.get(order.elementAt(i)) + " " + order.elementAt(i));
        }
    }

    static byte[] content(String store, int id, int length) {
        byte[] bytes = new byte[length];
        for (int i = 0; i < length; ++i) {
            bytes[i] = (byte) (store.charAt(0) * 31 + id * 17 + i);
        }
        return bytes;
    }

    static void check(String name) {
        RecordStore store;
        try {
            store = RecordStore.openRecordStore(name, true);
        } catch (Throwable e) {
            System.out.println(name + " open failed " + e.getClass().getName() + ": " + e.getMessage());
            return;
        }
        try {
            int next = store.getNextRecordID();
            System.out.println(name + " n=" + store.getNumRecords() + " next=" + next + " available="
                    + store.getSizeAvailable());
            // A spoiled counter may claim many more ids than were given out.
            for (int id = 1; id < next && id < 40; ++id) {
                try {
                    System.out.println(name + " " + id + " " + hex(store.getRecord(id)));
                } catch (InvalidRecordIDException e) {
                    System.out.println(name + " " + id + " none");
                }
            }
        } catch (Throwable e) {
            System.out.println(name + " read failed " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            store.closeRecordStore();
        } catch (Throwable e) {
            System.out.println(name + " close failed " + e.getClass().getName() + ": " + e.getMessage());
        }
    }

    static String hex(byte[] bytes) {
        if (bytes == null) {
            return "-";
        }
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < bytes.length; ++i) {
            out.append("0123456789abcdef".charAt((bytes[i] >> 4) & 15)).append("0123456789abcdef".charAt(bytes[i] & 15));
        }
        return out.toString();
    }
}
