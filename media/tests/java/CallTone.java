import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.ToneControl;
import javax.microedition.midlet.MIDlet;

/**
 * A steady A4 that a tone sequence plays over and over until a call has come and gone:
 * the player's events, and the call's platform events with the player's state when they
 * arrive, go to the console. During the call a silent single tone is tried; 800 ms after
 * the call's end the player is closed and the MIDlet ends.
 */
final class CallTone implements PlayerListener {
    private final MIDlet owner;
    private Player player;
    private long unavailableAt;

    CallTone(MIDlet owner) {
        this.owner = owner;
    }

    void start() {
        try {
            player = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            player.addPlayerListener(this);
            player.realize();
            // Four eighth notes of A4 (250 ms each at 120 beats a minute), looped: the note a
            // pause cuts is not sounded again, the next one is.
            ((ToneControl) player.getControl("ToneControl")).setSequence(new byte[] {ToneControl.VERSION, 1,
                ToneControl.TEMPO, 30, 69, 8, 69, 8, 69, 8, 69, 8});
            player.setLoopCount(-1);
            player.start();
            System.out.println("playing");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

    void platformEvent(int code, int value) {
        System.out.println("platform event " + code + " " + value + " state " + (player == null ? -1 : player.getState()));
        if (code == 300) {
            tryTone();
        } else if (code == 321) {
            endSoon();
        }
    }

    private void tryTone() {
        try {
            Manager.playTone(72, 100, 0);
            System.out.println("tone played");
        } catch (MediaException e) {
            System.out.println("tone refused");
        }
    }

    private void endSoon() {
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(800);
                    player.close();
                    Thread.sleep(300);  // the close reaches the listener
                } catch (InterruptedException e) {
                    // end now
                }
                System.out.println("call done");
                owner.notifyDestroyed();
            }
        }.start();
    }

    public void playerUpdate(Player p, String event, Object data) {
        if (event.equals(PlayerListener.DEVICE_UNAVAILABLE)) {
            unavailableAt = System.currentTimeMillis();
        } else if (event.equals(PlayerListener.DEVICE_AVAILABLE)) {
            System.out.println("silent " + (System.currentTimeMillis() - unavailableAt));
        }
        System.out.println("player " + event + (data instanceof String ? " " + data : ""));
    }
}
