import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;

/**
 * A kept-updated enumeration over six records whose current record is deleted: it goes on
 * with the record that followed. Run without an application folder named, the store lands
 * in the default folder.
 */
public class KeptEnumeration {
    public static void main(String[] args) throws Exception {
        RecordStore store = RecordStore.openRecordStore("kept", true);
        for (int i = 1; i <= 6; ++i) {
            byte[] data = {(byte) i};
            store.addRecord(data, 0, 1);
        }
        RecordEnumeration all = store.enumerateRecords(null, null, true);
        StringBuffer order = new StringBuffer("order");
        while (all.hasNextElement()) {
            int id = all.nextRecordId();
            order.append(' ').append(id);
            if (id == 4) {
                store.deleteRecord(4);
            }
        }
        System.out.println(order.toString());
        all.reset();
        all.nextRecordId();
        store.deleteRecord(1);
        System.out.println("first deleted, next " + all.nextRecordId());
        all.destroy();
        store.closeRecordStore();
    }
}
