import java.io.InputStream;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VideoControl;

/**
 * pictures.mmf (a 96 x 64 display of pictures over its sound) shown on a white canvas at
 * (40, 60) through a VideoControl; the sizes, the start and the end are printed. A SMAF
 * file without pictures offers no VideoControl.
 */
public class PictureMidlet extends ThreadedMidlet implements PlayerListener {
    private final Object lock = new Object();
    private boolean ended;
    private volatile boolean painted;

    public PictureMidlet() {
        super("pictures");
    }

    protected void steps() throws Exception {
        Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
                painted = true;
            }
        };
        Display.getDisplay(this).setCurrent(canvas);
        while (!painted) {
            Thread.sleep(50);
        }
        Thread.sleep(300);
        Player plain = Manager.createPlayer(getClass().getResourceAsStream("/tune.mmf"), "application/x-smaf");
        plain.realize();
        System.out.println("sound-only smaf video " + (plain.getControl("VideoControl") == null ? "none" : "offered"));
        plain.close();
        InputStream in = getClass().getResourceAsStream("/pictures.mmf");
        Player p = Manager.createPlayer(in, "application/x-smaf");
        p.addPlayerListener(this);
        p.prefetch();
        VideoControl vc = (VideoControl) p.getControl("VideoControl");
        System.out.println("pictures source " + vc.getSourceWidth() + " x " + vc.getSourceHeight());
        vc.initDisplayMode(VideoControl.USE_DIRECT_VIDEO, canvas);
        vc.setDisplayLocation(40, 60);
        Thread.sleep(300);
        System.out.println("pictures hidden");
        Thread.sleep(300);
        vc.setVisible(true);
        p.start();
        System.out.println("pictures started");
        synchronized (lock) {
            long until = System.currentTimeMillis() + 20000;
            while (!ended && System.currentTimeMillis() < until) {
                lock.wait(1000);
            }
        }
        System.out.println("pictures ended");
        Thread.sleep(1000);
        p.close();
        System.out.println("pictures done");
        notifyDestroyed();
    }

    public void playerUpdate(Player player, String event, Object data) {
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ended = true;
                lock.notifyAll();
            }
        }
    }
}
