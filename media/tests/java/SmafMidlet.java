import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * SMAF files: one found by its content, one of the older Handyphone Standard named by its
 * type, and a scale during which the handset suspends and resumes the MIDlet.
 */
public class SmafMidlet extends MIDlet implements PlayerListener {
    private final Object lock = new Object();
    private boolean ended;
    private boolean started;

    protected void startApp() {
        if (started) {
            System.out.println("resumed");
            return;
        }
        started = true;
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

    private void playToEnd(Player p) throws Exception {
        synchronized (lock) {
            ended = false;
        }
        p.start();
        synchronized (lock) {
            while (!ended) {
                lock.wait();
            }
        }
        p.close();
    }

    private void play() {
        try {
            Player tune = open("/tune.mmf", null);
            tune.realize();
            System.out.println("smaf type " + tune.getContentType() + " duration " + tune.getDuration());
            playToEnd(tune);
            Thread.sleep(500);
            Player older = open("/tune_hps.mmf", "application/x-smaf");
            older.prefetch();
            System.out.println("handyphone duration " + older.getDuration());
            playToEnd(older);
            Thread.sleep(500);
            Player scale = open("/scale.mmf", null);
            scale.prefetch();
            playToEnd(scale);
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        try {
            Thread.sleep(300);  // the last events reach the listener
        } catch (InterruptedException e) {
            // end now
        }
        System.out.println("smaf done");
        notifyDestroyed();
    }

    public void playerUpdate(Player player, String event, Object data) {
        System.out.println("event " + event + " " + data);
        if (event.equals(PlayerListener.STARTED) && player.getDuration() == 2000000) {
            System.out.println("scale started");
        }
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ended = true;
                lock.notifyAll();
            }
        }
    }

    protected void pauseApp() {
        System.out.println("paused");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
