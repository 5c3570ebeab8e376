import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * SMAF audio (880 Hz, 400 ms) by its type: played 200 ms and stopped, then started again,
 * which plays it from its beginning to its end.
 */
public class AudioMidlet extends PlayingMidlet {
    public AudioMidlet() {
        super("audio done");
    }

    protected void play() throws Exception {
        Player p = Manager.createPlayer(getClass().getResourceAsStream("/audio.mmf"), "application/x-smaf-audio");
        Ends ends = new Ends("audio");
        p.addPlayerListener(ends);
        p.prefetch();
        p.start();
        Thread.sleep(200);
        p.stop();
        Thread.sleep(300);
        p.start();
        System.out.println("ended " + ends.await(5000));
        p.close();
    }
}
