import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.m3g.Graphics3D;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.World;
import javax.microedition.midlet.MIDlet;

/**
 * The M3G milestone: a World loaded from the JAR's M3G file (a lit, textured cube turned by
 * its animation, a camera and a background image) rendered onto the canvas for ten
 * seconds, inside a clip that leaves a frame of 2D drawing around it; then the world at
 * two known times, each held until the test has looked at it.
 */
public class M3gWorldMidlet extends MIDlet implements Runnable {
    static final int FRAME = 0x00FF00;
    static final int BORDER = 12;
    static final int SECONDS = 10;

    World world;
    WorldCanvas canvas;

    protected void startApp() {
        canvas = new WorldCanvas(this);
        canvas.setFullScreenMode(true);
        Display.getDisplay(this).setCurrent(canvas);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            Object3D[] roots = Loader.load("/world.m3g");
            for (int i = 0; i < roots.length; i++) {
                if (roots[i] instanceof World) {
                    world = (World) roots[i];
                }
            }
            System.out.println("canvas " + canvas.getWidth() + " " + canvas.getHeight());
            long start = System.currentTimeMillis();
            int frames = 0;
            while (System.currentTimeMillis() - start < SECONDS * 1000) {
                show((int) (System.currentTimeMillis() - start));
                frames++;
            }
            long spent = System.currentTimeMillis() - start;
            System.out.println("frames " + frames + " in " + spent + " ms, rendering " + canvas.rendering + " ms");
            // Two known times of the animation, a third of a turn apart.
            show(0);
            System.out.println("shown at 0");
            Thread.sleep(1500);
            show(1000);
            System.out.println("shown at 1000");
            Thread.sleep(1500);
            System.out.println("done");
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
    }

    void show(int time) {
        world.animate(time);
        canvas.repaint();
        canvas.serviceRepaints();
    }
}

class WorldCanvas extends Canvas {
    final M3gWorldMidlet midlet;
    long rendering;

    WorldCanvas(M3gWorldMidlet midlet) {
        this.midlet = midlet;
    }

    protected void paint(Graphics g) {
        g.setColor(M3gWorldMidlet.FRAME);
        g.fillRect(0, 0, getWidth(), getHeight());
        int b = M3gWorldMidlet.BORDER;
        g.setClip(b, b, getWidth() - 2 * b, getHeight() - 2 * b);
        Graphics3D g3d = Graphics3D.getInstance();
        long start = System.currentTimeMillis();
        g3d.bindTarget(g);
        try {
            g3d.render(midlet.world);
        } finally {
            g3d.releaseTarget();
        }
        rendering += System.currentTimeMillis() - start;
    }
}
