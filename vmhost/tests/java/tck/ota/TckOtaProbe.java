import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * A test application the manager installs over the air for each test of a series: says
 * which one it is (from its descriptor), keeps a record store of its own, and either
 * ends at once or, with "Probe-Stays", waits until it is stopped.
 */
public class TckOtaProbe extends MIDlet {
    protected void startApp() {
        String name = getAppProperty("Probe-Name");
        try {
            RecordStore store = RecordStore.openRecordStore("results", true);
            store.addRecord(name.getBytes(), 0, name.length());
            store.closeRecordStore();
        } catch (Exception e) {
            System.out.println("no record store: " + e);
        }
        System.out.println("test " + name + " ran");
        if (getAppProperty("Probe-Stays") == null) {
            notifyDestroyed();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("test " + getAppProperty("Probe-Name") + " stopped");
    }
}
