import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.m3g.Graphics3D;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.World;

/**
 * Frames per second of the window milestone's World rendered into a 240 x 320 lcdui
 * Image for five seconds, animated as the MIDlet animates it, and the share of that time
 * spent inside Graphics3D (bind, render, release).
 */
public class M3gWorldBench {
    public static void main(String[] args) throws Exception {
        Object3D[] roots = Loader.load("/world.m3g");
        World world = null;
        for (int i = 0; i < roots.length; i++) {
            if (roots[i] instanceof World) {
                world = (World) roots[i];
            }
        }
        Image image = Image.createImage(240, 320);
        Graphics g = image.getGraphics();
        Graphics3D g3d = Graphics3D.getInstance();
        long start = System.currentTimeMillis();
        long rendering = 0;
        int frames = 0;
        while (System.currentTimeMillis() - start < 5000) {
            world.animate((int) (System.currentTimeMillis() - start));
            long before = System.currentTimeMillis();
            g3d.bindTarget(g);
            g3d.render(world);
            g3d.releaseTarget();
            rendering += System.currentTimeMillis() - before;
            frames++;
        }
        long spent = System.currentTimeMillis() - start;
        System.out.println("frames " + frames + " in " + spent + " ms: " + (frames * 1000 / spent) + " frames/s at 240x320");
        System.out.println("Graphics3D " + rendering + " ms of " + spent + " ms (" + (rendering * 100 / spent) + "%)");
    }
}
