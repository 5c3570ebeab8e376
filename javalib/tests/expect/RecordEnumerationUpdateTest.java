import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreNotFoundException;

/**
 * A kept-updated enumeration over records 1..6 whose current record is deleted: going on
 * forward gives the record that followed it, going back the record that came before it,
 * and at either end of the set there is nothing further that way. One row per case: the
 * walk before the deletion, the record deleted, and the walk after it.
 */
public class RecordEnumerationUpdateTest {
    private static final String STORE = "enumeration-update-test";

    public static void main(String[] args) throws Exception {
        // {walk before: +n forward steps or -n backward steps, id deleted, walk after: +/-}
        row("forward past 4", 4, 4, true);
        row("backward past 4", -3, 4, false);
        row("forward, turn back at 4", 4, 4, false);
        row("backward, turn forward at 4", -3, 4, true);
        row("first deleted, forward", 1, 1, true);
        row("first deleted, backward", 1, 1, false);
        row("first reached backward, deleted, backward", -6, 1, false);
        row("last deleted, forward", 6, 6, true);
        row("last deleted, backward", 6, 6, false);
        row("last reached backward, deleted, forward", -1, 6, true);
        row("another deleted, forward", 3, 5, true);
        row("another deleted, backward", 3, 2, false);
        twoDeleted();
    }

    private static void row(String name, int before, int deleted, boolean forwardAfter) throws Exception {
        RecordStore store = freshStore();
        RecordEnumeration e = store.enumerateRecords(null, null, true);
        StringBuffer walk = new StringBuffer();
        for (int i = 0; i < Math.abs(before); ++i) {
            walk.append(before > 0 ? e.nextRecordId() : e.previousRecordId()).append(' ');
        }
        store.deleteRecord(deleted);
        walk.append("x").append(deleted).append(" has ").append(e.hasPreviousElement() ? "previous" : "-")
            .append('/').append(e.hasNextElement() ? "next" : "-").append(" :");
        while (forwardAfter ? e.hasNextElement() : e.hasPreviousElement()) {
            walk.append(' ').append(forwardAfter ? e.nextRecordId() : e.previousRecordId());
        }
        System.out.println(name + ": " + walk);
        e.destroy();
        store.closeRecordStore();
        RecordStore.deleteRecordStore(STORE);
    }

    /** The current record deleted, then the record before it: the walk back starts further back. */
    private static void twoDeleted() throws Exception {
        RecordStore store = freshStore();
        RecordEnumeration e = store.enumerateRecords(null, null, true);
        e.nextRecordId();
        e.nextRecordId();
        e.nextRecordId();
        e.nextRecordId();
        store.deleteRecord(4);
        store.deleteRecord(3);
        StringBuffer walk = new StringBuffer("two deleted, backward:");
        while (e.hasPreviousElement()) {
            walk.append(' ').append(e.previousRecordId());
        }
        walk.append(", then forward:");
        while (e.hasNextElement()) {
            walk.append(' ').append(e.nextRecordId());
        }
        System.out.println(walk);
        e.destroy();
        store.closeRecordStore();
        RecordStore.deleteRecordStore(STORE);
    }

    private static RecordStore freshStore() throws Exception {
        try {
            RecordStore.deleteRecordStore(STORE);
        } catch (RecordStoreNotFoundException e) {
            // a clean start
        }
        RecordStore store = RecordStore.openRecordStore(STORE, true);
        for (int i = 1; i <= 6; ++i) {
            byte[] data = {(byte) i};
            store.addRecord(data, 0, 1);
        }
        return store;
    }
}
