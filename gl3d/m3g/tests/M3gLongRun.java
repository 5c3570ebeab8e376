import java.io.IOException;

import javax.microedition.m3g.Background;
import javax.microedition.m3g.Group;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Object3D;

/**
 * Creates and drops scene objects and loads a file over and over in a small heap, with
 * no help from System.gc(): whatever the binding keeps per dropped object runs the heap
 * out long before the loop ends.
 *
 * usage: M3gLongRun CREATIONS LOADS FILE
 */
public class M3gLongRun {
    public static void main(String[] args) throws IOException {
        int creations = Integer.parseInt(args[0]);
        int loads = Integer.parseInt(args[1]);
        int loadEvery = Math.max(1, creations / Math.max(1, loads));
        int loaded = 0;
        int roots = 0;
        for (int i = 0; i < creations; i++) {
            Object3D o = (i & 1) == 0 ? (Object3D) new Group() : new Background();
            o.setUserID(i);
            if (i % loadEvery == 0 && loaded < loads) {
                roots += Loader.load(args[2]).length;
                loaded++;
            }
        }
        System.out.println("created " + creations + " loaded " + loaded + " roots " + roots);
    }
}
