import com.nuvix.io.MicControl;
import com.nuvix.io.PitchScanData;
import com.nuvix.io.RemoteControl;
import com.nuvix.io.RemoteControlData;
import javax.microedition.midlet.MIDlet;

/** Leaves an infrared send and a pitch scan running when the handset suspends it. */
public class PendingMidlet extends MIDlet {
    private boolean started;

    protected void startApp() {
        if (started) {
            return;
        }
        started = true;
        try {
            System.out.println("scan " + MicControl.startPitchScan(new PitchScanData(1, 1)));
        } catch (InterruptedException e) {
            System.out.println("scan: " + e);
        }
        new Thread() {
            public void run() {
                try {
                    RemoteControlData[] frames = {new RemoteControlData(new int[RemoteControlData.PARAMETERS], new byte[1])};
                    System.out.println("send ended " + RemoteControl.send(frames));
                } catch (Exception e) {
                    System.out.println("send: " + e);
                }
            }
        }.start();
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
