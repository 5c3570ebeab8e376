import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreNotFoundException;

/**
 * The emulator's record-store MIDlet: the descriptor's Rms-Step says what it does with
 * the "diary" store (private) and the "board" store (any suite may read it).
 */
public class RmsMidlet extends MIDlet {
    protected void startApp() {
        String step = getAppProperty("Rms-Step");
        try {
            if (step.equals("foreign")) {
                foreign();
            } else {
                diary(step);
            }
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        System.out.println("done " + step);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private void diary(String step) throws Exception {
        RecordStore diary = RecordStore.openRecordStore("diary", true);
        System.out.print(step + ":");
        for (int id = 1; id < diary.getNextRecordID(); ++id) {
            System.out.print(" " + new String(diary.getRecord(id)));
        }
        System.out.println();
        byte[] entry = step.getBytes();
        diary.addRecord(entry, 0, entry.length);
        RecordStore board = RecordStore.openRecordStore("board", true, RecordStore.AUTHMODE_ANY, false);
        if (board.getNumRecords() == 0) {
            board.addRecord("notice".getBytes(), 0, 6);
        }
        board.closeRecordStore();
        // The diary stays open: the VM's end closes it.
    }

    private void foreign() throws Exception {
        RecordStore board = RecordStore.openRecordStore("board", "Acme", "Diary");
        System.out.println("board " + new String(board.getRecord(1)));
        board.closeRecordStore();
        try {
            RecordStore.openRecordStore("diary", "Acme", "Diary");
        } catch (SecurityException e) {
            System.out.println("diary: SecurityException");
        }
        try {
            RecordStore.openRecordStore("diary", false);
        } catch (RecordStoreNotFoundException e) {
            System.out.println("own diary: RecordStoreNotFoundException");
        }
    }
}
