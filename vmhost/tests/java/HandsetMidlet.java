import com.nuvix.io.MicControl;
import com.nuvix.io.MicControlListener;
import com.nuvix.io.PitchScanData;
import com.nuvix.io.RemoteControl;
import com.nuvix.io.RemoteControlData;
import java.io.IOException;
import javax.microedition.midlet.MIDlet;

/** Uses the infrared remote control and the microphone; prints the answers. */
public class HandsetMidlet extends MIDlet implements MicControlListener {
    protected void startApp() {
        try {
            remoteControl();
            microphone();
            System.out.println("done");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

    private static int[] parameters(int first) {
        int[] p = new int[RemoteControlData.PARAMETERS];
        for (int i = 0; i < p.length; ++i) {
            p[i] = first + i;
        }
        return p;
    }

    private void remoteControl() throws Exception {
        RemoteControlData[] frames = {new RemoteControlData(parameters(100), new byte[] {1, 2, 3}),
                                      new RemoteControlData(parameters(200), new byte[] {4, 5})};
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                System.out.println("sent " + RemoteControl.send(frames));
            } catch (IOException e) {
                System.out.println("send: " + e.getMessage());
            }
        }
        try {
            new RemoteControlData(new int[12], new byte[0]);
        } catch (IllegalArgumentException e) {
            System.out.println("frame: " + e.getMessage());
        }
    }

    private void microphone() throws Exception {
        System.out.println("karaoke " + MicControl.isAvailable());
        if (!MicControl.isAvailable()) {
            try {
                MicControl.getMaxVolume();
            } catch (SecurityException e) {
                System.out.println("mic: " + e.getMessage());
            }
            return;
        }
        System.out.println("max volume " + MicControl.getMaxVolume());
        System.out.println("volume set " + MicControl.setVolume(7));
        System.out.println("echo refused " + MicControl.setEchoLevel(99));
        PitchScanData scan = new PitchScanData(2, 3);
        System.out.println("scan " + MicControl.startPitchScan(scan));
        System.out.println("scan data " + scan.getPitchData()[0] + " " + scan.getVoiceData()[11]);
        System.out.println("scan stopped " + MicControl.stopPitchScan(true));
        System.out.println("time " + Long.toString(MicControl.getTime(1), 16));
        MicControl.setListener(this);
    }

    public void micControlEvent(int code, int value) {
        // The answers to the calls above come here too, at no fixed time: only the test's own.
        if (code == 503) {
            System.out.println("mic event " + code + " " + value);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
