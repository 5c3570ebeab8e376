import com.nuvix.io.MicControl;
import com.nuvix.io.PitchScanData;
import javax.microedition.midlet.MIDlet;

/**
 * Starts pitch scans while one runs and after it stopped; prints each answer. The
 * repeated start on the running scan's own data would run out of pins if a refused
 * start kept its arrays pinned.
 */
public class PitchScanMidlet extends MIDlet {
    protected void startApp() {
        try {
            PitchScanData first = new PitchScanData(2, 2);
            PitchScanData second = new PitchScanData(3, 3);
            System.out.println("start " + MicControl.startPitchScan(first));
            System.out.println("again " + MicControl.startPitchScan(first));
            int refused = 0;
            for (int i = 0; i < 20; ++i) {
                if (MicControl.startPitchScan(first) == 1) {
                    ++refused;
                }
            }
            System.out.println("again x20 " + refused);
            System.out.println("other " + MicControl.startPitchScan(second));
            System.out.println("stop " + MicControl.stopPitchScan(true));
            System.out.println("start other " + MicControl.startPitchScan(second));
            System.out.println("stop " + MicControl.stopPitchScan(true));
            System.out.println("start first " + MicControl.startPitchScan(first));
            System.out.println("stop " + MicControl.stopPitchScan(true));
            System.out.println("done");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
