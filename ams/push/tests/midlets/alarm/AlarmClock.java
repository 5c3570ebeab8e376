import javax.microedition.io.PushRegistry;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * The first run sets an alarm for itself Alarm-Delay milliseconds ahead (time for the test
 * to bring the handset where it wants it), and one for AlarmBell Bell-Delay milliseconds
 * ahead when that is given, and notes it in a record store; the run the alarm starts says
 * so.
 */
public class AlarmClock extends MIDlet {
    protected void startApp() {
        try {
            RecordStore note = RecordStore.openRecordStore("alarm", true);
            if (note.getNumRecords() == 0) {
                long delay = Long.parseLong(getAppProperty("Alarm-Delay"));
                long previous = PushRegistry.registerAlarm("AlarmClock", System.currentTimeMillis() + delay);
                long again = PushRegistry.registerAlarm("AlarmClock", System.currentTimeMillis() + delay);
                String bell = getAppProperty("Bell-Delay");
                if (bell != null) {
                    PushRegistry.registerAlarm("AlarmBell", System.currentTimeMillis() + Long.parseLong(bell));
                }
                note.addRecord(new byte[] {1}, 0, 1);
                System.out.println("alarm set, previous " + previous + ", replaced " + (again > previous));
                try {
                    PushRegistry.registerAlarm("NoSuchMidlet", 1);
                } catch (ClassNotFoundException e) {
                    System.out.println("unknown class: ClassNotFoundException");
                }
            } else {
                System.out.println("woken by the alarm");
            }
            note.closeRecordStore();
        } catch (Throwable t) {
            System.out.println("failed: " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
