import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.ToneControl;
import javax.microedition.midlet.MIDlet;

/**
 * A single tone (A4, 500 ms), then after a second of silence a tone sequence: a block of
 * C4 and E4 (250 ms each at the default tempo and resolution) played twice, then G4 three
 * times as long at volume 50. It ends with a player still looping silence.
 */
public class ToneMidlet extends MIDlet implements PlayerListener {
    private final Object lock = new Object();
    private boolean ended;

    protected void startApp() {
        new Thread() {
            public void run() {
                play();
            }
        }.start();
    }

    private void play() {
        try {
            Manager.playTone(69, 500, 100);
            System.out.println("tone started");
            Thread.sleep(1500);
            Player p = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            p.addPlayerListener(this);
            p.realize();
            ToneControl tc = (ToneControl) p.getControl("ToneControl");
            tc.setSequence(new byte[] {ToneControl.VERSION, 1, ToneControl.TEMPO, 30, ToneControl.RESOLUTION, 64,
                ToneControl.BLOCK_START, 0, ToneControl.C4, 8, 64, 8, ToneControl.BLOCK_END, 0,
                ToneControl.PLAY_BLOCK, 0, ToneControl.PLAY_BLOCK, 0,
                ToneControl.SET_VOLUME, 50, ToneControl.REPEAT, 3, 67, 8});
            try {
                tc.setSequence(new byte[] {ToneControl.VERSION, 2, 60, 8});
                System.out.println("bad sequence taken");
            } catch (IllegalArgumentException e) {
                System.out.println("bad sequence refused");
            }
            System.out.println("sequence duration " + p.getDuration());
            p.start();
            synchronized (lock) {
                while (!ended) {
                    lock.wait();
                }
            }
            p.close();
            // A player left looping silence when the MIDlet ends: the end releases it.
            Player left = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            left.realize();
            ((ToneControl) left.getControl("ToneControl")).setSequence(new byte[] {ToneControl.VERSION, 1,
                ToneControl.SILENCE, 16});
            left.setLoopCount(-1);
            left.start();
            Manager.playTone(200, 100, 100);
        } catch (IllegalArgumentException e) {
            System.out.println("note 200 refused");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        try {
            Thread.sleep(300);  // the last events reach the listener
        } catch (InterruptedException e) {
            // end now
        }
        System.out.println("tones done");
        notifyDestroyed();
    }

    public void playerUpdate(Player player, String event, Object data) {
        System.out.println("tone player: " + event);
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ended = true;
                lock.notifyAll();
            }
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
