import java.io.IOException;
import java.util.Hashtable;

import javax.microedition.m3g.AnimationController;
import javax.microedition.m3g.AnimationTrack;
import javax.microedition.m3g.Camera;
import javax.microedition.m3g.Group;
import javax.microedition.m3g.KeyframeSequence;
import javax.microedition.m3g.Light;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Node;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.RayIntersection;
import javax.microedition.m3g.Texture2D;
import javax.microedition.m3g.Transform;
import javax.microedition.m3g.World;

/**
 * Drives javax.microedition.m3g the way an application does and prints what it sees,
 * one fact a line, for m3g_milestone.py to check: constructors, argument checks,
 * Transform operations, node-to-node transforms, animation, picking and loading.
 */
public class M3gMilestone {
    static void print(String label, float[] values) {
        StringBuffer b = new StringBuffer(label);
        for (int i = 0; i < values.length; i++) {
            b.append(' ').append(values[i]);
        }
        System.out.println(b.toString());
    }

    static float[] matrix(Transform t) {
        float[] m = new float[16];
        t.get(m);
        return m;
    }

    static String name(Object o) {
        if (o == null) {
            return "null";
        }
        String n = o.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    static KeyframeSequence sequence(int interpolation, int repeat, int duration, int[] times, float[][] values) {
        KeyframeSequence s = new KeyframeSequence(times.length, values[0].length, interpolation);
        for (int i = 0; i < times.length; i++) {
            s.setKeyframe(i, times[i], values[i]);
        }
        s.setRepeatMode(repeat);
        if (duration > 0) {
            s.setDuration(duration);
        }
        return s;
    }

    public static void main(String[] args) {
        constructors();
        for (int i = 0; i < CHECKS; i++) {
            String result = "none";
            try {
                check(i);
            } catch (Throwable t) {
                result = name(t);
            }
            System.out.println("check " + i + " " + result);
        }
        transforms();
        paths();
        animation();
        loading(args);
        M3gStateChecks.run();
    }

    static void constructors() {
        KeyframeSequence s = new KeyframeSequence(2, 3, KeyframeSequence.LINEAR);
        Object[] made = {new Group(), new World(), new Camera(), new Light(), new AnimationController(), s,
                         new AnimationTrack(s, AnimationTrack.TRANSLATION), new Transform(),
                         new Transform(new Transform()), new RayIntersection()};
        for (int i = 0; i < made.length; i++) {
            System.out.println("new " + name(made[i]));
        }
    }

    static final int CHECKS = 49;

    static void check(int i) throws Exception {
        Group group = new Group();
        World world = new World();
        Transform t = new Transform();
        Camera camera = new Camera();
        Light light = new Light();
        AnimationController controller = new AnimationController();
        KeyframeSequence seq3 = new KeyframeSequence(2, 3, KeyframeSequence.LINEAR);
        switch (i) {
        case 0: new KeyframeSequence(0, 1, KeyframeSequence.LINEAR); break;
        case 1: new KeyframeSequence(1, 3, KeyframeSequence.SLERP); break;
        case 2: new KeyframeSequence(1, 1, 175); break;
        case 3: new AnimationTrack(null, AnimationTrack.ALPHA); break;
        case 4: new AnimationTrack(seq3, AnimationTrack.ORIENTATION); break;
        case 5: new Transform(null); break;
        case 6: t.set((float[]) null); break;
        case 7: t.set(new float[15]); break;
        case 8: t.set(new float[16]); t.invert(); break;
        case 9: t.postRotate(10, 0, 0, 0); break;
        case 10: t.postRotateQuat(0, 0, 0, 0); break;
        case 11: t.transform(new float[6]); break;
        case 12: group.addChild(null); break;
        case 13: group.addChild(group); break;
        case 14: group.addChild(world); break;
        case 15: world.addChild(light); group.addChild(light); break;
        case 16: world.addChild(group); Group inner = new Group(); group.addChild(inner); inner.addChild(group); break;
        case 17: group.getChild(5); break;
        case 18: light.setAlphaFactor(1.5f); break;
        case 19: light.setAlignment(null, 99, null, Node.NONE); break;
        case 20: light.getAlignmentTarget(Node.X_AXIS); break;
        case 21: camera.setPerspective(0, 1, 1, 2); break;
        case 22: camera.setParallel(1, 0, 1, 2); break;
        case 23: camera.setGeneric(null); break;
        case 24: light.setMode(5); break;
        case 25: light.setSpotAngle(91); break;
        case 26: light.setAttenuation(0, 0, 0); break;
        case 27: controller.setActiveInterval(5, 1); break;
        case 28: controller.setWeight(-1); break;
        case 29: seq3.setKeyframe(0, 0, null); break;
        case 30: seq3.setKeyframe(9, 0, new float[3]); break;
        case 31: seq3.setKeyframe(0, -1, new float[3]); break;
        case 32: seq3.setValidRange(0, 9); break;
        case 33: seq3.setDuration(0); break;
        case 34: seq3.setRepeatMode(5); break;
        case 35: group.getAnimationTrack(3); break;
        case 36: {
            KeyframeSequence colour = new KeyframeSequence(1, 3, KeyframeSequence.STEP);
            group.addAnimationTrack(new AnimationTrack(colour, AnimationTrack.COLOR));
            break;
        }
        case 37: group.addAnimationTrack(null); break;
        case 38: world.addChild(camera); world.getReferences(new Object3D[0]); break;
        case 39: world.setActiveCamera(null); break;
        case 40: group.pick(-1, 0, 0, 0, 0, 0, 0, new RayIntersection()); break;
        case 41: new RayIntersection().getTextureS(2); break;
        case 42: Loader.load((String) null); break;
        case 43: Loader.load(new byte[] {1, 2, 3}, 0); break;
        case 44: light.getScale(new float[2]); break;
        case 45: light.getTransformTo(null, t); break;
        // The engine's illegal states: keyframes out of order, a camera or a reference
        // outside the tree.
        case 46: {
            seq3.setKeyframe(0, 10, new float[3]);
            seq3.setKeyframe(1, 5, new float[3]);
            seq3.setDuration(20);
            AnimationTrack track = new AnimationTrack(seq3, AnimationTrack.TRANSLATION);
            track.setController(controller);
            group.addAnimationTrack(track);
            group.animate(0);
            break;
        }
        case 47: group.addChild(light); group.pick(-1, 0.5f, 0.5f, camera, new RayIntersection()); break;
        case 48: world.addChild(light); light.setAlignment(group, Node.ORIGIN, null, Node.NONE); light.align(light); break;
        default: break;
        }
    }

    static void transforms() {
        Transform a = new Transform();
        a.postRotate(30, 1, 2, 3);
        a.postScale(2, 0.5f, -1);
        a.postTranslate(1, -2, 3);
        a.postRotateQuat(0.1f, 0.2f, 0.3f, 0.9f);
        Transform b = new Transform();
        b.set(new float[] {1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, -1, 0, 0, 0, 1});
        a.postMultiply(b);
        print("transform ops", matrix(a));
        Transform inverse = new Transform(a);
        inverse.invert();
        print("transform inverse", matrix(inverse));
        inverse.transpose();
        print("transform transposed", matrix(inverse));
        float[] v = {1, 2, 3, 1, -1, 0.5f, 2, 0};
        a.transform(v);
        print("transform vectors", v);
    }

    static void paths() {
        World world = new World();
        Group g1 = new Group();
        Group g2 = new Group();
        Light light = new Light();
        Camera camera = new Camera();
        world.addChild(g1);
        g1.addChild(g2);
        g2.addChild(light);
        world.addChild(camera);
        world.setTranslation(0, 1, 0);
        g1.setTranslation(1, 2, 3);
        g1.setOrientation(40, 0, 1, 0);
        g1.setScale(2, 2, 2);
        g2.setTranslation(-1, 0, 0.5f);
        g2.setOrientation(-75, 1, 1, 0);
        light.setTranslation(0, 0, 4);
        light.setScale(1, 0.5f, 1);
        camera.setTranslation(3, 0, 10);
        camera.setOrientation(20, 1, 0, 0);
        Transform out = new Transform();
        System.out.println("path found " + light.getTransformTo(camera, out));
        print("path light camera", matrix(out));
        System.out.println("path apart " + light.getTransformTo(new Group(), out));
    }

    static void animation() {
        int[] times = {0, 100, 250, 400};
        float[][] positions = {{0, 0, 0}, {10, 4, -2}, {-3, 8, 1}, {5, -5, 5}};
        int[] kinds = {KeyframeSequence.LINEAR, KeyframeSequence.SPLINE, KeyframeSequence.STEP};
        int[] probes = {-20, 0, 40, 100, 180, 333, 399, 450, 777};
        for (int k = 0; k < kinds.length; k++) {
            for (int r = 0; r < 2; r++) {
                int repeat = r == 0 ? KeyframeSequence.CONSTANT : KeyframeSequence.LOOP;
                Group node = new Group();
                AnimationController c = new AnimationController();
                AnimationTrack track = new AnimationTrack(sequence(kinds[k], repeat, 500, times, positions),
                                                          AnimationTrack.TRANSLATION);
                track.setController(c);
                node.addAnimationTrack(track);
                for (int i = 0; i < probes.length; i++) {
                    node.animate(probes[i]);
                    float[] p = new float[3];
                    node.getTranslation(p);
                    print("anim " + kinds[k] + " " + repeat + " " + probes[i], p);
                }
            }
        }
        float[][] turns = {{0, 0, 0, 1}, {0, 0.38268343f, 0, 0.9238795f}, {0.5f, 0.5f, 0.5f, 0.5f},
                           {0, 0, 0.70710677f, 0.70710677f}};
        int[] quaternionKinds = {KeyframeSequence.SLERP, KeyframeSequence.SQUAD};
        for (int k = 0; k < 2; k++) {
            for (int r = 0; r < 2; r++) {
                int repeat = r == 0 ? KeyframeSequence.CONSTANT : KeyframeSequence.LOOP;
                Group node = new Group();
                AnimationController c = new AnimationController();
                AnimationTrack track = new AnimationTrack(sequence(quaternionKinds[k], repeat, 500, times, turns),
                                                          AnimationTrack.ORIENTATION);
                track.setController(c);
                node.addAnimationTrack(track);
                for (int i = 0; i < probes.length; i++) {
                    node.animate(probes[i]);
                    Transform t = new Transform();
                    node.getCompositeTransform(t);
                    print("turn " + quaternionKinds[k] + " " + repeat + " " + probes[i], matrix(t));
                }
            }
        }
        // Two controllers blend one property: weights 0.25 and 1, the second at twice the speed.
        Group node = new Group();
        AnimationController slow = new AnimationController();
        AnimationController fast = new AnimationController();
        slow.setWeight(0.25f);
        fast.setSpeed(2, 0);
        fast.setActiveInterval(0, 300);
        AnimationTrack a = new AnimationTrack(sequence(KeyframeSequence.LINEAR, KeyframeSequence.CONSTANT, 0, times,
                                                       positions), AnimationTrack.TRANSLATION);
        AnimationTrack b = new AnimationTrack(sequence(KeyframeSequence.SPLINE, KeyframeSequence.LOOP, 500, times,
                                                       positions), AnimationTrack.TRANSLATION);
        a.setController(slow);
        b.setController(fast);
        node.addAnimationTrack(a);
        node.addAnimationTrack(b);
        for (int i = 0; i < probes.length; i++) {
            node.animate(probes[i]);
            float[] p = new float[3];
            node.getTranslation(p);
            print("blend " + probes[i], p);
        }
    }

    static void loading(String[] files) {
        for (int i = 0; i < files.length; i++) {
            try {
                Object3D[] roots = Loader.load(files[i]);
                StringBuffer b = new StringBuffer("load " + files[i] + " " + roots.length);
                for (int r = 0; r < roots.length; r++) {
                    b.append(' ').append(name(roots[r])).append(':').append(roots[r].getUserID());
                }
                System.out.println(b.toString());
                if (roots.length == 1 && roots[0] instanceof Texture2D) {
                    M3gGraphDump.describeOne(1, ((Texture2D) roots[0]).getImage());
                } else if (roots.length == 1 && !(roots[0] instanceof World)) {
                    M3gGraphDump.describeOne(roots[0].getUserID(), roots[0]);
                }
                if (files[i].indexOf("/all") >= 0) {
                    M3gGraphDump.dump(roots, 30);
                } else if (roots.length > 0) {
                    describe(roots[0]);
                }
            } catch (IOException e) {
                System.out.println("load " + files[i] + " IOException: " + e.getMessage());
            }
        }
    }

    /** The graph of a loaded world: finds, user parameters, references, duplicate, animate, pick. */
    static void describe(Object3D root) {
        if (!(root instanceof World)) {
            return;
        }
        World world = (World) root;
        for (int id = 1; id <= 12; id++) {
            System.out.println("find " + id + " " + name(world.find(id)));
        }
        Hashtable parameters = (Hashtable) world.getUserObject();
        System.out.println("parameter 5 " + new String((byte[]) parameters.get(new Integer(5))));
        System.out.println("parameters " + parameters.size());
        System.out.println("references " + world.getReferences(null));
        Camera camera = world.getActiveCamera();
        System.out.println("active camera " + camera.getUserID() + " parent " + camera.getParent().getUserID());
        Group group = (Group) world.find(11);
        Group copy = (Group) group.duplicate();
        System.out.println("duplicate " + copy.getUserID() + " children " + copy.getChildCount() + " parent "
                           + name(copy.getParent()));
        world.animate(50);
        float[] p = new float[3];
        camera.getTranslation(p);
        print("animated camera", p);
        RayIntersection ri = new RayIntersection();
        boolean hit = world.pick(-1, 0.25f, 0.25f, 10, 0, 0, -1, ri);
        float[] ray = new float[6];
        ri.getRay(ray);
        System.out.println("pick " + hit + " submesh " + ri.getSubmeshIndex() + " distance " + ri.getDistance());
        print("pick ray", ray);
    }
}
