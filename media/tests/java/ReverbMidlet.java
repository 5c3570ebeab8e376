import com.ombrel.media.core.MediaCvclReverbController;
import com.ombrel.media.cvcl.Environment3DImpl;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/** A note of 200 ms played dry, then again with the first reverb preset sent to it. */
public class ReverbMidlet extends PlayingMidlet {
    public ReverbMidlet() {
        super("reverb done");
    }

    private void note(int level) throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/short.mid"), "audio/midi");
        Ends ends = new Ends("note");
        p.addPlayerListener(ends);
        p.realize();
        MediaCvclReverbController reverb = (MediaCvclReverbController)
                p.getControl("com.ombrel.media.core.MediaCvclReverbController");
        reverb.setLevel(level);
        p.start();
        System.out.println("ended " + ends.await(5000));
        Thread.sleep(2000);  // the tail sounds while the player holds the sound chip
        p.close();
    }

    protected void play() throws Exception {
        System.out.println("preset " + Environment3DImpl.getReverbPreset() + " time " + Environment3DImpl.getReverbTime());
        System.out.println("preset 55 refused " + !Environment3DImpl.setReverbPreset(55));
        System.out.println("preset 0 taken " + Environment3DImpl.setReverbPreset(0) + " time "
                + Environment3DImpl.getReverbTime());
        Environment3DImpl.setReverbTime(50);
        System.out.println("time 50 gives " + Environment3DImpl.getReverbTime());
        Environment3DImpl.setReverbTime(1800);
        System.out.println("name " + Environment3DImpl.getReverbPresetName(0));
        note(0);
        note(100);
    }
}
