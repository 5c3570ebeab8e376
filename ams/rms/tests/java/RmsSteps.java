import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordComparator;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordFilter;
import javax.microedition.rms.RecordListener;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreNotFoundException;
import javax.microedition.rms.RecordStoreNotOpenException;

/**
 * Record stores as an application sees them, in steps run by separate VM runs over one
 * application folder: write, then read after a restart, then another suite's view.
 */
public class RmsSteps implements RecordListener {
    public static void main(String[] args) throws Exception {
        if (args[0].equals("write")) {
            write();
        } else if (args[0].equals("read")) {
            read();
        } else if (args[0].equals("foreign")) {
            foreign();
        }
    }

    public void recordAdded(RecordStore store, int id) {
        System.out.println("  listener: added " + id);
    }

    public void recordChanged(RecordStore store, int id) {
        System.out.println("  listener: changed " + id);
    }

    public void recordDeleted(RecordStore store, int id) {
        System.out.println("  listener: deleted " + id);
    }

    static void write() throws Exception {
        System.out.println("stores " + names(RecordStore.listRecordStores()));
        RecordStore store = RecordStore.openRecordStore("scores", true);
        System.out.println(store.getName() + " records " + store.getNumRecords() + " next " + store.getNextRecordID());
        store.addRecordListener(new RmsSteps());
        System.out.println("add " + add(store, "alpha") + " " + add(store, "beta") + " " + add(store, ""));
        System.out.println("empty record " + store.getRecord(3) + " size " + store.getRecordSize(3));
        store.setRecord(2, "BETA!".getBytes(), 0, 5);
        store.deleteRecord(1);
        expect(store, 1);
        System.out.println("add after delete " + add(store, "gamma") + " next " + store.getNextRecordID());
        byte[] buffer = new byte[8];
        System.out.println("into buffer " + store.getRecord(2, buffer, 1) + " " + new String(buffer, 1, 5));
        try {
            store.getRecord(2, new byte[3], 0);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("small buffer: ArrayIndexOutOfBoundsException");
        }

        RecordEnumeration sorted = store.enumerateRecords(new NonEmpty(), new ByText(), false);
        System.out.print("sorted non-empty");
        while (sorted.hasNextElement()) {
            System.out.print(" " + new String(sorted.nextRecord()));
        }
        System.out.println();
        try {
            sorted.nextRecordId();
        } catch (InvalidRecordIDException e) {
            System.out.println("past the end: InvalidRecordIDException");
        }
        sorted.reset();
        System.out.println("previous from start " + sorted.previousRecordId() + " then " + sorted.previousRecordId());
        sorted.destroy();
        try {
            sorted.numRecords();
        } catch (IllegalStateException e) {
            System.out.println("destroyed: IllegalStateException");
        }

        RecordEnumeration live = store.enumerateRecords(null, null, true);
        System.out.println("live " + live.numRecords() + " first " + live.nextRecordId());
        add(store, "delta");
        System.out.println("live after add " + live.numRecords() + " kept " + live.isKeptUpdated());
        live.keepUpdated(false);
        store.deleteRecord(5);
        System.out.println("not kept after delete " + live.numRecords() + " rebuilt " + rebuilt(live));

        RecordStore again = RecordStore.openRecordStore("scores", false);
        System.out.println("same instance " + (again == store));
        again.closeRecordStore();
        System.out.println("still open " + store.getNumRecords() + " version " + store.getVersion());
        store.closeRecordStore();
        try {
            store.getNumRecords();
        } catch (RecordStoreNotOpenException e) {
            System.out.println("closed: RecordStoreNotOpenException");
        }
        try {
            live.nextRecord();
        } catch (RecordStoreNotOpenException e) {
            System.out.println("enumeration of closed: RecordStoreNotOpenException");
        }

        RecordStore shared = RecordStore.openRecordStore("shared", true, RecordStore.AUTHMODE_ANY, false);
        add(shared, "for everyone");
        shared.closeRecordStore();
        RecordStore.openRecordStore("doomed", true).closeRecordStore();
        RecordStore.deleteRecordStore("doomed");

        String[] badNames = {"", "123456789012345678901234567890123"};
        for (int i = 0; i < badNames.length; ++i) {
            try {
                RecordStore.openRecordStore(badNames[i], true);
            } catch (IllegalArgumentException e) {
                System.out.println("name of " + badNames[i].length() + ": IllegalArgumentException");
            }
        }
        try {
            RecordStore.openRecordStore("missing", false);
        } catch (RecordStoreNotFoundException e) {
            System.out.println("missing: RecordStoreNotFoundException");
        }
        try {
            RecordStore.deleteRecordStore("missing");
        } catch (RecordStoreNotFoundException e) {
            System.out.println("delete missing: RecordStoreNotFoundException");
        }
        RecordStore open = RecordStore.openRecordStore("scores", false);
        try {
            RecordStore.deleteRecordStore("scores");
        } catch (RecordStoreException e) {
            System.out.println("delete open: RecordStoreException");
        }
        open.closeRecordStore();
        System.out.println("stores " + names(RecordStore.listRecordStores()));
    }

    static void read() throws Exception {
        System.out.println("stores " + names(RecordStore.listRecordStores()));
        RecordStore store = RecordStore.openRecordStore("scores", false);
        System.out.println(store.getName() + " records " + store.getNumRecords() + " next " + store.getNextRecordID()
                + " version " + store.getVersion());
        RecordEnumeration all = store.enumerateRecords(null, null, false);
        while (all.hasNextElement()) {
            int id = all.nextRecordId();
            byte[] data = store.getRecord(id);
            System.out.println("  " + id + " " + (data == null ? "(empty)" : new String(data)));
        }
        System.out.println("add after restart " + add(store, "epsilon"));
        store.closeRecordStore();
    }

    static void foreign() throws Exception {
        System.out.println("own stores " + names(RecordStore.listRecordStores()));
        RecordStore shared = RecordStore.openRecordStore("shared", "Vendor", "Suite");
        System.out.println("shared " + new String(shared.getRecord(1)));
        try {
            add(shared, "intruder");
        } catch (SecurityException e) {
            System.out.println("write to read-only: SecurityException");
        }
        try {
            shared.setMode(RecordStore.AUTHMODE_PRIVATE, true);
        } catch (SecurityException e) {
            System.out.println("setMode of another suite: SecurityException");
        }
        shared.closeRecordStore();
        try {
            RecordStore.openRecordStore("scores", "Vendor", "Suite");
        } catch (SecurityException e) {
            System.out.println("private store: SecurityException");
        }
        try {
            RecordStore.openRecordStore("nothing", "Vendor", "Suite");
        } catch (RecordStoreNotFoundException e) {
            System.out.println("no such store: RecordStoreNotFoundException");
        }
        try {
            RecordStore.openRecordStore("shared", "Vendor", "NoSuchSuite");
        } catch (RecordStoreNotFoundException e) {
            System.out.println("no such suite: RecordStoreNotFoundException");
        }
    }

    static int add(RecordStore store, String text) throws RecordStoreException {
        byte[] bytes = text.getBytes();
        return store.addRecord(bytes, 0, bytes.length);
    }

    static void expect(RecordStore store, int id) throws RecordStoreException {
        try {
            store.getRecord(id);
        } catch (InvalidRecordIDException e) {
            System.out.println("deleted " + id + ": InvalidRecordIDException");
        }
    }

    static int rebuilt(RecordEnumeration e) {
        e.rebuild();
        return e.numRecords();
    }

    static String names(String[] names) {
        if (names == null) {
            return "null";
        }
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < names.length; ++i) {
            out.append(i == 0 ? "" : ",").append(names[i]);
        }
        return out.toString();
    }

    static class NonEmpty implements RecordFilter {
        public boolean matches(byte[] candidate) {
            return candidate != null;
        }
    }

    static class ByText implements RecordComparator {
        public int compare(byte[] a, byte[] b) {
            int c = new String(a).compareTo(new String(b));
            return c < 0 ? PRECEDES : c > 0 ? FOLLOWS : EQUIVALENT;
        }
    }
}
