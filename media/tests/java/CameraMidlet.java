import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.VideoControl;

/**
 * The camera's preview at (20, 30) on a white canvas, 1:1; on the first key a PNG and a
 * JPEG snapshot, printed as hex lines for the test to decode.
 */
public class CameraMidlet extends ThreadedMidlet {
    private final Object lock = new Object();
    private boolean keyed;

    public CameraMidlet() {
        super("camera");
    }

    protected void steps() throws Exception {
        Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }

            protected void keyPressed(int key) {
                synchronized (lock) {
                    keyed = true;
                    lock.notifyAll();
                }
            }
        };
        Display.getDisplay(this).setCurrent(canvas);
        Thread.sleep(500);
        Player p = Manager.createPlayer("capture://video");
        p.realize();
        VideoControl vc = (VideoControl) p.getControl("VideoControl");
        vc.initDisplayMode(VideoControl.USE_DIRECT_VIDEO, canvas);
        vc.setDisplayLocation(20, 30);
        vc.setDisplaySize(vc.getSourceWidth(), vc.getSourceHeight());
        vc.setVisible(true);
        p.start();
        System.out.println("camera preview " + vc.getSourceWidth() + "x" + vc.getSourceHeight());
        synchronized (lock) {
            while (!keyed) {
                lock.wait();
            }
        }
        Hex.print("png", vc.getSnapshot(null));
        Hex.print("jpeg", vc.getSnapshot("encoding=jpeg"));
        p.close();
        System.out.println("camera done");
    }
}
