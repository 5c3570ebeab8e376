import com.nuvix.phonedata.AddressBook;
import com.nuvix.phonedata.AddressData;
import com.nuvix.phonedata.PhoneDataConnector;

import java.util.Enumeration;

import javax.microedition.location.AddressInfo;
import javax.microedition.location.Landmark;
import javax.microedition.location.LandmarkStore;
import javax.microedition.rms.RecordStore;

/**
 * Writes to one store until its writes fail, or lists what the store holds:
 * StoreWriter KIND fill|list|hold, KIND being landmarks, addressbook or rms. "fill" prints
 * "acked NAME" once a write has returned, "failed EXCEPTION: MESSAGE" for each write that
 * failed (it tries three more after the first failure), and "done"; "list" prints
 * "holds NAME" for each entry and "done"; "hold" (rms only) adds one record, prints
 * "acked NAME" and "holding", and keeps the store open for a minute.
 */
public class StoreWriter {
    private static boolean hold;

    private static final String PADDING = "0123456789012345678901234567890123456789012345678901234567890123";

    public static void main(String[] args) throws Exception {
        String kind = args[0];
        boolean fill = "fill".equals(args[1]);
        hold = "hold".equals(args[1]);
        if ("landmarks".equals(kind)) {
            landmarks(fill);
        } else if ("addressbook".equals(kind)) {
            addressBook(fill);
        } else if ("rms".equals(kind)) {
            records(fill);
        }
        System.out.println("done");
    }

    private static void landmarks(boolean fill) throws Exception {
        LandmarkStore store = LandmarkStore.getInstance(null);
        if (!fill) {
            Enumeration all = store.getLandmarks();
            while (all != null && all.hasMoreElements()) {
                System.out.println("holds " + ((Landmark) all.nextElement()).getName());
            }
            return;
        }
        // About 1,100 bytes a landmark in the file: a URL of 1,000 characters.
        StringBuffer url = new StringBuffer("http://example.jp/");
        while (url.length() < 1000) {
            url.append(PADDING);
        }
        AddressInfo address = new AddressInfo();
        address.setField(AddressInfo.URL, url.toString().substring(0, 1000));
        int failures = 0;
        for (int i = 0; i < 20 && failures < 4; i++) {
            String name = "L" + i;
            try {
                store.addLandmark(new Landmark(name, PADDING, null, address), null);
                System.out.println("acked " + name);
            } catch (Exception e) {
                failures++;
                System.out.println("failed " + e.getClass().getName() + ": " + e.getMessage());
            }
        }
    }

    private static void addressBook(boolean fill) throws Exception {
        if (!fill) {
            AddressBook book = (AddressBook) PhoneDataConnector.open(PhoneDataConnector.ADDRESS_BOOK);
            Enumeration all = book.elements();
            while (all != null && all.hasMoreElements()) {
                Object entry = all.nextElement();
                if (entry != null) {
                    System.out.println("holds " + ((AddressData) entry).getName());
                }
            }
            book.close();
            return;
        }
        // The book is saved when it is closed: each entry is acknowledged by its close.
        int failures = 0;
        for (int i = 0; i < 120 && failures < 4; i++) {
            String name = "A" + i + PADDING.substring(0, 40);
            try {
                AddressBook book = (AddressBook) PhoneDataConnector.open(PhoneDataConnector.ADDRESS_BOOK);
                AddressData entry = (AddressData) book.newElement();
                entry.setName(name);
                book.addElement(entry);
                book.close();
                System.out.println("acked " + name);
            } catch (Exception e) {
                failures++;
                System.out.println("failed " + e.getClass().getName() + ": " + e.getMessage());
            }
        }
    }

    private static void records(boolean fill) throws Exception {
        RecordStore store = RecordStore.openRecordStore("fill", true);
        if (hold) {
            byte[] one = new byte[10];
            System.out.println("acked R" + store.addRecord(one, 0, one.length) + " " + one.length);
            System.out.println("holding");
            Thread.sleep(60000);
        }
        if (!fill) {
            for (int id = 1; id < store.getNextRecordID(); id++) {
                try {
                    System.out.println("holds R" + id + " " + store.getRecordSize(id));
                } catch (Exception e) {
                    // a record that is not there
                }
            }
            store.closeRecordStore();
            return;
        }
        byte[] record = new byte[200];
        int failures = 0;
        for (int i = 0; i < 200 && failures < 4; i++) {
            try {
                int id = store.addRecord(record, 0, record.length);
                System.out.println("acked R" + id + " " + record.length);
            } catch (Exception e) {
                failures++;
                System.out.println("failed " + e.getClass().getName() + ": " + e.getMessage());
            }
        }
        store.closeRecordStore();
    }
}
