import com.nuvix.io.StorageConnection;
import com.nuvix.phonedata.PhoneDataConnector;
import com.nuvix.phonedata.PhoneDataList;

import java.io.InputStream;

import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.location.Landmark;
import javax.microedition.location.LandmarkStore;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * Touches the one kind of handset data its descriptor's "Probe" names (rms, addressbook,
 * mail, landmarks, datafolder) and prints what it got and how long the call took:
 * "probe KIND: OUTCOME in N ms", the outcome being the exception's class and message, or
 * what the store held. Then it paints its screen blue and waits.
 */
public class PlantedProbeMidlet extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0x0000FF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        });
        final String kind = getAppProperty("Probe");
        new Thread() {
            public void run() {
                System.out.println("probe " + kind + " begins");
                long start = System.currentTimeMillis();
                String outcome;
                try {
                    outcome = touch(kind);
                } catch (Throwable t) {
                    outcome = t.getClass().getName() + ": " + t.getMessage();
                }
                long took = System.currentTimeMillis() - start;
                System.out.println("probe " + kind + ": " + outcome + " in " + took + " ms");
            }
        }.start();
    }

    private static String touch(String kind) throws Exception {
        if ("rms".equals(kind)) {
            RecordStore store = RecordStore.openRecordStore("probe", true);
            int count = store.getNumRecords();
            store.closeRecordStore();
            return "opened with " + count + " records";
        }
        if ("addressbook".equals(kind)) {
            PhoneDataList book = PhoneDataConnector.open(PhoneDataConnector.ADDRESS_BOOK);
            int count = book.size();
            book.close();
            return "opened with " + count + " entries";
        }
        if ("mail".equals(kind)) {
            PhoneDataList box = PhoneDataConnector.open(PhoneDataConnector.RECEIVED_MAIL);
            int count = box.size();
            box.close();
            return "opened with " + count + " mails";
        }
        if ("landmarks".equals(kind)) {
            LandmarkStore store = LandmarkStore.getInstance(null);
            java.util.Enumeration all = store.getLandmarks();
            store.addLandmark(new Landmark("Probe", null, null, null), null);
            return "opened with " + (all == null ? "no" : "some") + " landmarks";
        }
        if ("datafolder".equals(kind)) {
            StorageConnection file = (StorageConnection) Connector.open("file:///ms/Pictures/probe.txt", Connector.READ);
            InputStream in = file.openInputStream();
            int first = in.read();
            in.close();
            return "read " + first;
        }
        return "unknown probe";
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
