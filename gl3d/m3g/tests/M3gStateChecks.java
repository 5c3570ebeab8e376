import javax.microedition.lcdui.Image;
import javax.microedition.m3g.Appearance;
import javax.microedition.m3g.Background;
import javax.microedition.m3g.CompositingMode;
import javax.microedition.m3g.Fog;
import javax.microedition.m3g.Group;
import javax.microedition.m3g.Image2D;
import javax.microedition.m3g.IndexBuffer;
import javax.microedition.m3g.Material;
import javax.microedition.m3g.Mesh;
import javax.microedition.m3g.MorphingMesh;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.PolygonMode;
import javax.microedition.m3g.SkinnedMesh;
import javax.microedition.m3g.Sprite3D;
import javax.microedition.m3g.Texture2D;
import javax.microedition.m3g.TriangleStripArray;
import javax.microedition.m3g.VertexArray;
import javax.microedition.m3g.VertexBuffer;
import javax.microedition.m3g.World;

/**
 * The geometry, image and rendering-state classes made by their public constructors:
 * "new Class" for each, "state I Result" for each argument check, and the objects with
 * their defaults and a few set values dumped as M3gGraphDump does.
 */
public class M3gStateChecks {
    static final int CHECKS = 67;

    private static Image2D rgb(int width, int height) {
        return new Image2D(Image2D.RGB, width, height);
    }

    private static VertexArray positions(int vertices) {
        return new VertexArray(vertices, 3, 2);
    }

    private static VertexBuffer buffer() {
        VertexBuffer vb = new VertexBuffer();
        vb.setPositions(positions(4), 1, null);
        return vb;
    }

    private static TriangleStripArray strips() {
        return new TriangleStripArray(0, new int[] {4});
    }

    static void run() {
        constructors();
        for (int i = 0; i < CHECKS; i++) {
            String result = "none";
            try {
                check(i);
            } catch (Throwable t) {
                result = M3gMilestone.name(t);
            }
            System.out.println("state " + i + " " + result);
        }
        textureRefusals();
        values();
    }

    /** "texture W H message" for images a texture refuses, naming the size and the rule. */
    private static void textureRefusals() {
        int[][] sizes = {{512, 2}, {2, 512}, {3, 2}, {0, 0}, {-1, 4}};
        for (int i = 0; i < sizes.length; i++) {
            try {
                new Texture2D(new Image2D(Image2D.LUMINANCE, sizes[i][0], sizes[i][1]));
                System.out.println("texture " + sizes[i][0] + " " + sizes[i][1] + " accepted");
            } catch (IllegalArgumentException e) {
                System.out.println("texture " + sizes[i][0] + " " + sizes[i][1] + " " + e.getMessage());
            }
        }
    }

    static void constructors() {
        Image2D image = rgb(2, 2);
        VertexBuffer vb = buffer();
        TriangleStripArray tsa = strips();
        Appearance a = new Appearance();
        Group skeleton = new Group();
        Object[] made = {a, new Background(), new CompositingMode(), new Fog(), new PolygonMode(), new Material(),
                         image, new Image2D(Image2D.RGBA, 1, 1, new byte[4]),
                         new Image2D(Image2D.LUMINANCE, 2, 1, new byte[2], new byte[256]),
                         new Image2D(Image2D.RGB, Image.createImage(4, 2)), new Texture2D(image), new VertexArray(3, 2, 1),
                         vb, tsa, new TriangleStripArray(new int[] {0, 1, 2}, new int[] {3}), new Mesh(vb, tsa, a),
                         new Mesh(vb, new IndexBuffer[] {tsa, tsa}, null),
                         new MorphingMesh(vb, new VertexBuffer[] {buffer()}, tsa, null),
                         new MorphingMesh(vb, new VertexBuffer[] {buffer()}, new IndexBuffer[] {tsa}, null),
                         new SkinnedMesh(vb, tsa, a, skeleton),
                         new SkinnedMesh(vb, new IndexBuffer[] {tsa}, new Appearance[] {null}, new Group()),
                         new Sprite3D(false, image, null)};
        for (int i = 0; i < made.length; i++) {
            System.out.println("new " + M3gMilestone.name(made[i]));
        }
    }

    static void check(int i) {
        Image2D mutable = rgb(2, 2);
        VertexArray va = positions(4);
        VertexBuffer vb = buffer();
        TriangleStripArray tsa = strips();
        Group skeleton = new Group();
        Group parent = new Group();  // held here: a child does not keep its parent alive
        switch (i) {
        case 0: new Appearance().setLayer(64); break;
        case 1: new Appearance().setTexture(2, null); break;
        case 2: new Appearance().getTexture(-1); break;
        case 3: new Background().setImageMode(31, Background.BORDER); break;
        case 4: new Background().setCrop(0, 0, -1, 1); break;
        case 5: new Background().setImage(new Image2D(Image2D.ALPHA, 1, 1)); break;
        case 6: new CompositingMode().setBlending(63); break;
        case 7: new CompositingMode().setAlphaThreshold(1.5f); break;
        case 8: new Fog().setMode(79); break;
        case 9: new Fog().setDensity(-1); break;
        case 10: new PolygonMode().setCulling(163); break;
        case 11: new PolygonMode().setWinding(167); break;
        case 12: new PolygonMode().setShading(166); break;
        case 13: new Material().setColor(0, 0); break;
        case 14: new Material().getColor(Material.AMBIENT | Material.DIFFUSE); break;
        case 15: new Material().setShininess(129); break;
        case 16: new Image2D(95, 1, 1); break;
        case 17: new Image2D(Image2D.RGB, 0, 1); break;
        case 18: new Image2D(Image2D.RGB, 2, 2, new byte[11]); break;
        case 19: new Image2D(Image2D.RGB, 2, 2, (byte[]) null); break;
        case 20: new Image2D(Image2D.RGB, 2, 2, new byte[4], new byte[5]); break;
        case 21: new Image2D(Image2D.RGB, 1, 1, new byte[3]).set(0, 0, 1, 1, new byte[3]); break;
        case 22: mutable.set(1, 1, 2, 2, new byte[12]); break;
        case 23: new Image2D(Image2D.RGB, "not an image"); break;
        case 24: new Texture2D(null); break;
        case 25: new Texture2D(rgb(3, 2)); break;
        case 26: new Texture2D(mutable).setFiltering(Texture2D.FILTER_BASE_LEVEL, Texture2D.FILTER_BASE_LEVEL); break;
        case 27: new Texture2D(mutable).setWrapping(Texture2D.WRAP_CLAMP, 242); break;
        case 28: new Texture2D(mutable).setBlending(229); break;
        case 29: new VertexArray(0, 3, 2); break;
        case 30: new VertexArray(1, 5, 2); break;
        case 31: new VertexArray(1, 3, 3); break;
        case 32: va.set(3, 2, new short[6]); break;
        case 33: va.set(0, 2, new short[5]); break;
        case 34: va.set(0, 1, new byte[3]); break;
        case 35: va.get(0, 1, (short[]) null); break;
        case 36: new VertexBuffer().setPositions(new VertexArray(4, 2, 2), 1, null); break;
        case 37: vb.setTexCoords(2, va, 1, null); break;
        case 38: vb.setColors(positions(4)); break;
        case 39: vb.setNormals(new VertexArray(4, 4, 1)); break;
        case 40: vb.setNormals(positions(3)); break;
        case 41: vb.getPositions(new float[3]); break;
        case 42: new TriangleStripArray(0, new int[] {2}); break;
        case 43: new TriangleStripArray(0, new int[0]); break;
        case 44: new TriangleStripArray(65535, new int[] {3}); break;
        case 45: new TriangleStripArray(new int[] {0, 1}, new int[] {3}); break;
        case 46: new TriangleStripArray(new int[] {0, 1, -1}, new int[] {3}); break;
        case 47: new TriangleStripArray((int[]) null, new int[] {3}); break;
        case 48: tsa.getIndices(new int[2]); break;
        case 49: new Mesh(null, tsa, null); break;
        case 50: new Mesh(vb, new IndexBuffer[0], null); break;
        case 51: new Mesh(vb, new IndexBuffer[] {tsa}, new Appearance[0]); break;
        case 52: new Mesh(vb, new IndexBuffer[] {null}, null); break;
        case 53: new Mesh(vb, tsa, null).getAppearance(1); break;
        case 54: new MorphingMesh(vb, null, tsa, null); break;
        case 55: new MorphingMesh(vb, new VertexBuffer[] {null}, tsa, null); break;
        case 56: new MorphingMesh(vb, new VertexBuffer[] {vb}, tsa, null).setWeights(new float[0]); break;
        case 57: new SkinnedMesh(vb, tsa, null, null); break;
        case 58: new SkinnedMesh(vb, tsa, null, new World()); break;
        case 59: parent.addChild(skeleton); new SkinnedMesh(vb, tsa, null, skeleton); break;
        case 60: new SkinnedMesh(vb, tsa, null, skeleton).addTransform(new Group(), 1, 0, 1); break;
        case 61: new SkinnedMesh(vb, tsa, null, skeleton).addTransform(skeleton, 0, 0, 1); break;
        case 62: new SkinnedMesh(vb, tsa, null, skeleton).addTransform(skeleton, 1, 65535, 2); break;
        case 63: new SkinnedMesh(vb, tsa, null, skeleton).getBoneTransform(skeleton, null); break;
        case 64: new Sprite3D(true, null, null); break;
        case 65: new Sprite3D(true, mutable, null).setCrop(0, 0, 1025, 1); break;
        case 66: new Sprite3D(true, mutable, null).setImage(null); break;
        default: break;
        }
    }

    /** Fresh objects with their defaults (IDs 101 up), then the same kinds with values set (201 up). */
    static void values() {
        System.out.println("state objects");
        Object3D[] defaults = {new Appearance(), new Background(), new CompositingMode(), new Fog(), new PolygonMode(),
                               new Material(), new Texture2D(rgb(4, 8)), new VertexBuffer(),
                               new Sprite3D(true, rgb(4, 2), null)};
        for (int i = 0; i < defaults.length; i++) {
            defaults[i].setUserID(101 + i);
            M3gGraphDump.describeOne(101 + i, defaults[i]);
        }
        Image2D image = rgb(4, 2);
        image.setUserID(300);
        Appearance a = new Appearance();
        a.setLayer(7);
        a.setFog(new Fog());
        a.setFog(null);
        Texture2D t = new Texture2D(rgb(4, 8));
        t.setUserID(301);
        a.setTexture(1, t);
        Background b = new Background();
        b.setImage(image);
        b.setImageMode(Background.REPEAT, Background.REPEAT);
        b.setColor(0x12345678);
        Material m = new Material();
        m.setColor(Material.AMBIENT | Material.SPECULAR, 0xAABBCCDD);
        m.setShininess(64);
        Image2D changing = rgb(2, 2);
        changing.set(0, 0, 1, 1, new byte[] {1, 2, 3});
        VertexArray va = new VertexArray(2, 2, 1);
        va.set(0, 2, new byte[] {1, -2, 3, -4});
        VertexBuffer vb = new VertexBuffer();
        vb.setTexCoords(1, va, 0.5f, new float[] {7, 8});
        vb.setDefaultColor(0x01020304);
        Sprite3D s = new Sprite3D(false, image, a);
        s.setCrop(-1, 2, -3, 4);
        MorphingMesh mm = new MorphingMesh(buffer(), new VertexBuffer[] {buffer(), buffer()}, strips(), a);
        mm.setWeights(new float[] {0.25f, -1, 9});
        Object3D[] set = {a, b, m, va, vb, s, mm};
        for (int i = 0; i < set.length; i++) {
            set[i].setUserID(201 + i);
            M3gGraphDump.describeOne(201 + i, set[i]);
        }
    }
}
