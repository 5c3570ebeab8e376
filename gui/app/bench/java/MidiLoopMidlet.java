import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.midlet.MIDlet;

// Plays the MIDI file /ramble.mid over and over, and does nothing else.
public class MidiLoopMidlet extends MIDlet {
    private Player player;

    protected void startApp() {
        try {
            player = Manager.createPlayer(getClass().getResourceAsStream("/ramble.mid"), "audio/midi");
            player.setLoopCount(-1);
            player.start();
            System.out.println("playing");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (player != null) {
            player.close();
        }
    }
}
