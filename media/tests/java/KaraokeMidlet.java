import com.nuvix.io.MicControl;
import com.nuvix.io.MicControlListener;
import com.nuvix.io.PitchScanData;
import javax.microedition.midlet.MIDlet;

/** A pitch scan of the project's karaoke file into ten pitch and five voice samples. */
public class KaraokeMidlet extends MIDlet implements MicControlListener {
    private final PitchScanData data = new PitchScanData(10, 5);

    protected void startApp() {
        System.out.println("karaoke " + MicControl.isAvailable());
        MicControl.setListener(this);
        new Thread() {
            public void run() {
                try {
                    System.out.println("scan started " + (MicControl.startPitchScan(data) >= 0));
                } catch (InterruptedException e) {
                    System.out.println("interrupted");
                }
            }
        }.start();
    }

    public void micControlEvent(int code, int value) {
        System.out.println("mic event " + code);
        if (code != 504) {
            return;
        }
        System.out.println("index " + PitchScanData.getCurrentIndex());
        StringBuffer line = new StringBuffer("samples");
        for (int i = 0; i < 6; i++) {
            line.append(' ').append(data.getPitch(i)).append('/').append(data.getVoice(i));
        }
        System.out.println(line.toString());
        System.out.println("karaoke done");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
