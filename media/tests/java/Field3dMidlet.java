import com.ombrel.media.core.MediaCvclAudio3DController;
import com.ombrel.media.core.MediaCvclExtendedAudioController;
import com.ombrel.media.cvcl.Environment3DImpl;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/** A note of 2.4 s from a 3D source 200 units to the listener's left, then to its right. */
public class Field3dMidlet extends PlayingMidlet {
    public Field3dMidlet() {
        super("field done");
    }

    protected void play() throws Exception {
        System.out.println("channels " + Environment3DImpl.getAvailableSourceChannels() + " of "
                + Environment3DImpl.getMaxSourceChannels());
        System.out.println("skewed orientation refused " + !Environment3DImpl.setListenerOrientation(0, 0, -1, 0, 1, 1));
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/long.mid"), "audio/midi");
        Ends ends = new Ends("note");
        p.addPlayerListener(ends);
        p.realize();
        MediaCvclExtendedAudioController mode = (MediaCvclExtendedAudioController)
                p.getControl("com.ombrel.media.core.MediaCvclExtendedAudioController");
        MediaCvclAudio3DController source = (MediaCvclAudio3DController)
                p.getControl("com.ombrel.media.core.MediaCvclAudio3DController");
        System.out.println("3d mode " + mode.setMode(MediaCvclExtendedAudioController.MODE_3D) + " " + mode.getMode());
        System.out.println("channels after " + Environment3DImpl.getAvailableSourceChannels());
        source.setPosition(-200, 0, 0);
        int[] at = source.getPosition();
        System.out.println("position " + at[0] + " " + at[1] + " " + at[2]);
        p.start();
        Thread.sleep(1200);
        source.setPosition(200, 0, 0);
        System.out.println("moved right");
        System.out.println("ended " + ends.await(5000));
        p.close();
    }
}
