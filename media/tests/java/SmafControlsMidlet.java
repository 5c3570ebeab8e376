import com.ombrel.media.core.MediaCHVolumeController;
import com.ombrel.media.core.MediaHVVolumeController;
import com.ombrel.media.core.MediaMapiPlayEndController;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

/**
 * The SMAF controls of a player: parts.mmf (its voice part, a syllable at 220 Hz for
 * 150 ms; A4 on channel 0 from 300 to 700 ms; E5 on channel 1 from 900 to 1300 ms; user
 * events 3 and 5 at the two notes) plays three times: as it is; with the voice part at
 * 64 and channel 1 at 64; and with a play end at 500 ms. The user events reach the
 * listener as events of their content's type, their numbers as the data.
 */
public class SmafControlsMidlet extends PlayingMidlet implements PlayerListener {
    private String pass = "";
    private boolean ended;

    public SmafControlsMidlet() {
        super("smaf controls done");
    }

    public synchronized void playerUpdate(Player player, String event, Object data) {
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            System.out.println(pass + " ended");
            ended = true;
            notifyAll();
        } else if (event.startsWith("jp.")) {
            System.out.println(pass + " user event " + event + " " + data);
        }
    }

    private synchronized void playOnce(Player p, String name) throws Exception {
        pass = name;
        ended = false;
        p.start();
        long until = System.currentTimeMillis() + 5000;
        while (!ended && System.currentTimeMillis() < until) {
            wait(until - System.currentTimeMillis());
        }
        wait(300);  // the release tails die away
    }

    protected void play() throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/parts.mmf"), "application/x-smaf");
        p.addPlayerListener(this);
        p.realize();
        MediaHVVolumeController voice = (MediaHVVolumeController) p.getControl("HVVolume");
        MediaCHVolumeController channels = (MediaCHVolumeController) p.getControl("CHVolume");
        MediaMapiPlayEndController end = (MediaMapiPlayEndController) p.getControl("MapiPlayEnd");
        System.out.println("controls by type name and class name: "
                + (voice == p.getControl("com.ombrel.media.core.MediaHVVolumeController")) + " "
                + (channels == p.getControl("com.ombrel.media.core.MediaCHVolumeController")) + " "
                + (end == p.getControl("com.ombrel.media.core.MediaMapiPlayEndController")));
        System.out.println("defaults " + voice.getVolume() + " " + channels.getVolume(1) + " " + end.getPlayEnd());
        playOnce(p, "plain");
        System.out.println("set " + voice.setVolume(64) + " " + channels.setVolume(1, 64));
        try {
            channels.setVolume(16, 64);
        } catch (IllegalArgumentException e) {
            System.out.println("channel 16 refused");
        }
        playOnce(p, "quieter");
        p.deallocate();
        System.out.println("play end " + end.setPlayEnd(500) + ", now " + voice.getVolume() + " " + channels.getVolume(1)
                + " " + channels.getVolume(0) + " " + end.getPlayEnd());
        playOnce(p, "cut");
        p.close();
        Player midi = Manager.createPlayer(getClass().getResourceAsStream("/note.mid"), "audio/midi");
        midi.realize();
        System.out.println("midi has " + midi.getControl("HVVolume") + " " + midi.getControl("MapiPlayEnd"));
        midi.close();
    }
}
