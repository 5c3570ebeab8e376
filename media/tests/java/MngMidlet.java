import java.io.InputStream;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.FramePositioningControl;
import javax.microedition.media.control.VideoControl;

/**
 * four_colours.mng (red, green, blue, yellow; 200 ms a frame) at (100, 40) zoomed to
 * 64 x 48, played twice; each end of media is printed.
 */
public class MngMidlet extends ThreadedMidlet implements PlayerListener {
    private final Object lock = new Object();
    private final String resource;
    private final int lastFrame;
    private int ends;

    public MngMidlet() {
        this("/four_colours.mng", 3);
    }

    protected MngMidlet(String resource, int lastFrame) {
        super("mng");
        this.resource = resource;
        this.lastFrame = lastFrame;
    }

    protected void steps() throws Exception {
        Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        };
        Display.getDisplay(this).setCurrent(canvas);
        Thread.sleep(500);
        InputStream in = getClass().getResourceAsStream(resource);
        Player p = Manager.createPlayer(in, "video/mng");
        p.addPlayerListener(this);
        p.realize();
        System.out.println("mng duration " + p.getDuration());
        FramePositioningControl frames = (FramePositioningControl) p.getControl("FramePositioningControl");
        System.out.println("mng frame " + lastFrame + " at " + frames.mapFrameToTime(lastFrame));
        VideoControl vc = (VideoControl) p.getControl("VideoControl");
        vc.initDisplayMode(VideoControl.USE_DIRECT_VIDEO, canvas);
        vc.setDisplayLocation(100, 40);
        vc.setDisplaySize(64, 48);
        vc.setVisible(true);
        p.setLoopCount(2);
        p.start();
        System.out.println("mng started");
        synchronized (lock) {
            long until = System.currentTimeMillis() + 20000;
            while (ends < 2 && System.currentTimeMillis() < until) {
                lock.wait(1000);
            }
        }
        Thread.sleep(300);
        System.out.println("mng state " + p.getState());
        p.close();
        System.out.println("mng done");
    }

    public void playerUpdate(Player player, String event, Object data) {
        if (event.equals(PlayerListener.END_OF_MEDIA)) {
            synchronized (lock) {
                ends++;
                System.out.println("mng end of media " + ends);
                lock.notifyAll();
            }
        }
    }
}
