import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VolumeControl;
import javax.microedition.midlet.MIDlet;

/**
 * A MIDI file from a resource and a WAV file found by its content: the player life cycle
 * with its events, media time and duration, loop count and volume. Each sound is followed
 * by silence so the rendered notes stand apart.
 */
public class PlayerMidlet extends MIDlet implements PlayerListener {
    private final Object lock = new Object();
    private int ends;

    protected void startApp() {
        new Thread() {
            public void run() {
                play();
            }
        }.start();
    }

    private Player open(String resource, String type) throws Exception {
        InputStream in = getClass().getResourceAsStream(resource);
        Player p = Manager.createPlayer(in, type);
        p.addPlayerListener(this);
        return p;
    }

    private void awaitEnds(int count) throws InterruptedException {
        synchronized (lock) {
            while (ends < count) {
                lock.wait();
            }
            ends = 0;
        }
    }

    private void play() {
        try {
            Player midi = open("/tune.mid", "audio/midi");
            System.out.println("midi state " + midi.getState());
            midi.realize();
            System.out.println("midi realized " + midi.getState() + " " + midi.getContentType());
            midi.prefetch();
            System.out.println("midi duration " + midi.getDuration());
            midi.start();
            awaitEnds(1);
            System.out.println("midi state after end " + midi.getState());
            midi.setMediaTime(700000);
            System.out.println("midi time set " + midi.getMediaTime());
            midi.close();
            System.out.println("midi state " + midi.getState());
            Thread.sleep(500);

            Player wav = open("/tone.wav", null);
            wav.realize();
            System.out.println("wav type " + wav.getContentType() + " duration " + wav.getDuration());
            VolumeControl volume = (VolumeControl) wav.getControl("VolumeControl");
            wav.setLoopCount(2);
            wav.start();
            awaitEnds(2);
            wav.setLoopCount(1);
            Thread.sleep(300);
            volume.setLevel(50);
            wav.start();
            awaitEnds(1);
            Thread.sleep(300);
            volume.setMute(true);
            wav.start();
            awaitEnds(1);
            volume.setMute(false);
            Thread.sleep(300);
            wav.start();
            Thread.sleep(150);
            wav.stop();
            long at = wav.getMediaTime();
            System.out.println("wav stopped near 150 ms: " + (at > 50000 && at < 300000));
            wav.close();
            try {
                wav.start();
            } catch (IllegalStateException e) {
                System.out.println("start after close refused");
            }
            try {
                Manager.createPlayer(new java.io.ByteArrayInputStream(new byte[] {1, 2, 3, 4, 5, 6}), null);
            } catch (javax.microedition.media.MediaException e) {
                System.out.println("unknown content refused");
            }
            try {
                Player broken = Manager.createPlayer(new java.io.ByteArrayInputStream(
                        new byte[] {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, (byte) 0xE0, 'M', 'T', 'r', 'k', 0x7F, 0, 0, 0}),
                        null);
                broken.realize();
            } catch (javax.microedition.media.MediaException e) {
                System.out.println("broken midi refused");
            }
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        try {
            Thread.sleep(300);  // the last events reach the listener
        } catch (InterruptedException e) {
            // end now
        }
        System.out.println("players done");
        notifyDestroyed();
    }

    public void playerUpdate(Player player, String event, Object data) {
        System.out.println("event " + event + (event.equals(PlayerListener.VOLUME_CHANGED) ? "" : " " + data));
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ++ends;
                lock.notifyAll();
            }
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
