import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

/** Prints a player's events under its name and lets a MIDlet wait for its end of media. */
public class Ends implements PlayerListener {
    private final String name;
    private boolean ended;

    public Ends(String name) {
        this.name = name;
    }

    public synchronized void playerUpdate(Player player, String event, Object data) {
        System.out.println(name + " " + event);
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            ended = true;
            notifyAll();
        }
    }

    /** False when the end did not come within the time. */
    public synchronized boolean await(long ms) throws InterruptedException {
        long until = System.currentTimeMillis() + ms;
        while (!ended && System.currentTimeMillis() < until) {
            wait(until - System.currentTimeMillis());
        }
        boolean result = ended;
        ended = false;
        return result;
    }
}
