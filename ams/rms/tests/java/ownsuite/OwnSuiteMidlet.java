import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreNotFoundException;

/**
 * Makes a store of its own, then opens it by vendor and suite name as MIDP 2.0 lets an
 * application name a suite: its own MIDlet-Vendor and MIDlet-Name give its own store,
 * any other pair another suite's. One line a pair, then "done".
 */
public class OwnSuiteMidlet extends MIDlet {
    private static final String[][] SUITES = {{"Acme", "Game"}, {"Acme", "Other"}, {"Other", "Game"}};

    protected void startApp() {
        try {
            RecordStore mine = RecordStore.openRecordStore("scores", true);
            mine.addRecord(new byte[] {1, 2, 3}, 0, 3);
            for (int i = 0; i < SUITES.length; i++) {
                String pair = SUITES[i][0] + "/" + SUITES[i][1] + ": ";
                try {
                    RecordStore named = RecordStore.openRecordStore("scores", SUITES[i][0], SUITES[i][1]);
                    System.out.println(pair + (named == mine ? "own store" : "another store") + " of "
                            + named.getNumRecords() + " records");
                    named.closeRecordStore();
                } catch (RecordStoreNotFoundException e) {
                    System.out.println(pair + "not found");
                }
            }
            mine.closeRecordStore();
        } catch (RecordStoreException e) {
            System.out.println("failed: " + e);
        }
        System.out.println("done");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
