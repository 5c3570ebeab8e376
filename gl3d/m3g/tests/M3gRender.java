import java.util.Hashtable;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.m3g.Appearance;
import javax.microedition.m3g.Background;
import javax.microedition.m3g.Camera;
import javax.microedition.m3g.Graphics3D;
import javax.microedition.m3g.Light;
import javax.microedition.m3g.Material;
import javax.microedition.m3g.Mesh;
import javax.microedition.m3g.Transform;
import javax.microedition.m3g.TriangleStripArray;
import javax.microedition.m3g.VertexArray;
import javax.microedition.m3g.VertexBuffer;

/**
 * Renders triangles in immediate mode into a mutable lcdui Image and prints its pixels,
 * one case a block: "case NAME", then one line of hex ARGB values a row.
 */
public class M3gRender {
    static final int W = 64;
    static final int H = 48;

    public static void main(String[] args) {
        Graphics3D g3d = Graphics3D.getInstance();
        Camera camera = new Camera();
        camera.setParallel(2.0f, (float) W / H, -10.0f, 10.0f);

        // A flat, unlit red triangle on a blue background, moved by its transform, and
        // a clockwise copy beside it that back-face culling drops.
        Image image = Image.createImage(W, H);
        Graphics g = image.getGraphics();
        g3d.bindTarget(g);
        g3d.clear(background(0xFF0000FF));
        g3d.setCamera(camera, null);
        Transform moved = new Transform();
        moved.postTranslate(0.2f, 0.1f, 0.0f);
        Appearance unlit = new Appearance();
        g3d.render(triangle(0xFFFF0000, false), strip(false), unlit, moved);
        Transform aside = new Transform();
        aside.postTranslate(-0.9f, 0.0f, 0.0f);
        g3d.render(triangle(0xFF00FF00, false), strip(true), unlit, aside);
        g3d.releaseTarget();
        print("flat", image);

        // The same triangle lit by one directional light turned 60 degrees about y:
        // a material's diffuse green times the cosine of the angle.
        image = Image.createImage(W, H);
        g = image.getGraphics();
        g3d.bindTarget(g);
        g3d.clear(background(0xFF000000));
        g3d.setCamera(camera, null);
        g3d.resetLights();
        Transform turned = new Transform();
        turned.postRotate(60.0f, 0.0f, 1.0f, 0.0f);
        g3d.addLight(new Light(), turned);
        Appearance lit = new Appearance();
        Material material = new Material();
        material.setColor(Material.DIFFUSE, 0xFF00FF00);
        material.setColor(Material.AMBIENT, 0);
        lit.setMaterial(material);
        g3d.render(triangle(0xFFFFFFFF, true), strip(false), lit, moved);
        g3d.releaseTarget();
        g3d.resetLights();
        print("lit", image);

        // Bound with a clip: the clear and the triangle stay inside it.
        image = Image.createImage(W, H);
        g = image.getGraphics();
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, W, H);
        g.setClip(8, 4, 40, 30);
        g3d.bindTarget(g);
        g3d.setViewport(0, 0, W, H);
        g3d.clear(background(0xFF0000FF));
        g3d.setCamera(camera, null);
        g3d.render(triangle(0xFFFF0000, false), strip(false), unlit, moved);
        g3d.releaseTarget();
        print("clipped", image);

        // Retained mode: the same triangle as a Mesh placed by the transform given.
        image = Image.createImage(W, H);
        g = image.getGraphics();
        g3d.bindTarget(g);
        g3d.clear(background(0xFF0000FF));
        g3d.setCamera(camera, null);
        g3d.render(new Mesh(triangle(0xFFFF0000, false), strip(false), unlit), moved);
        g3d.releaseTarget();
        print("node", image);

        Hashtable p = Graphics3D.getProperties();
        System.out.println("properties " + p.get("maxLights") + " " + p.get("numTextureUnits") + " "
                + p.get("maxTextureDimension") + " " + p.get("supportMipmapping") + " " + p.get("supportAntialiasing")
                + " " + p.size());

        try {
            g3d.render(triangle(0xFFFF0000, false), strip(false), unlit, moved);
            System.out.println("unbound render passed");
        } catch (IllegalStateException e) {
            System.out.println("unbound render IllegalStateException");
        }
    }

    static Background background(int argb) {
        Background b = new Background();
        b.setColor(argb);
        return b;
    }

    static VertexBuffer triangle(int color, boolean normals) {
        VertexArray positions = new VertexArray(3, 3, 2);
        positions.set(0, 3, new short[] {-60, -50, 0, 70, -40, 0, -10, 80, 0});
        VertexBuffer vb = new VertexBuffer();
        vb.setPositions(positions, 0.01f, new float[] {0.0f, 0.0f, -1.0f});
        vb.setDefaultColor(color);
        if (normals) {
            VertexArray n = new VertexArray(3, 3, 1);
            n.set(0, 3, new byte[] {0, 0, 127, 0, 0, 127, 0, 0, 127});
            vb.setNormals(n);
        }
        return vb;
    }

    static TriangleStripArray strip(boolean clockwise) {
        return new TriangleStripArray(clockwise ? new int[] {0, 2, 1} : new int[] {0, 1, 2}, new int[] {3});
    }

    static void print(String name, Image image) {
        int[] row = new int[W];
        System.out.println("case " + name);
        for (int y = 0; y < H; y++) {
            image.getRGB(row, 0, W, 0, y, W, 1);
            StringBuffer line = new StringBuffer();
            for (int x = 0; x < W; x++) {
                line.append(Integer.toHexString(row[x] & 0xFFFFFF)).append(' ');
            }
            System.out.println(line.toString().trim());
        }
    }
}
