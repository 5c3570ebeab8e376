import com.ombrel.graphics.j3d.ActionTable;
import com.ombrel.graphics.j3d.AffineTrans;
import com.ombrel.graphics.j3d.Effect3D;
import com.ombrel.graphics.j3d.Figure;
import com.ombrel.graphics.j3d.FigureLayout;
import com.ombrel.graphics.j3d.Graphics3D;
import com.ombrel.graphics.j3d.Light;
import com.ombrel.graphics.j3d.Texture;
import com.ombrel.graphics.j3d.Vector3D;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Textures made at each point an application may make them, relative to its canvas: in
 * startApp before the canvas is shown ("before"), after the canvas painted once without
 * them ("after"), or with an off-screen image drawn before the canvas is shown ("image").
 * The canvas then shows the textured figure, a quad of the texture's texels and the image.
 * The descriptor's "Texture-Order" names the order.
 */
public class TextureOrderMidlet extends MIDlet implements Runnable {
    String order;
    final OrderScene scene = new OrderScene();
    OrderCanvas canvas;

    protected void startApp() {
        order = getAppProperty("Texture-Order");
        canvas = new OrderCanvas(scene);
        canvas.setFullScreenMode(true);
        try {
            if (!"after".equals(order)) {
                scene.load();
            }
            if ("image".equals(order)) {
                scene.drawImage();
            }
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
        Display.getDisplay(this).setCurrent(canvas);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            if ("after".equals(order)) {
                for (long end = System.currentTimeMillis() + 20000; canvas.painted == 0
                        && System.currentTimeMillis() < end;) {
                    Thread.sleep(50);
                }
                scene.load();
            }
            if (!"image".equals(order)) {
                scene.drawImage();
            }
            canvas.ready = true;
            canvas.repaint();
            canvas.serviceRepaints();
            System.out.println("canvas " + canvas.getWidth() + " " + canvas.getHeight());
            System.out.println("shown");
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
    }
}

/**
 * What TextureOrderMidlet shows, on any graphics: the figure, lit, in the upper part; the
 * quad of texels (0, 0) to (64, 64), one to one and unfiltered, at its corner; and an image
 * with the figure of its own, beside the quad.
 */
class OrderScene {
    static final int BACKGROUND = 0x203040;
    static final int FRAME = 7;
    static final int QUAD_X = 16, QUAD_Y = 200, QUAD_SIDE = 64;
    static final int IMAGE_X = 128, IMAGE_Y = 200, IMAGE_SIDE = 96;

    Figure figure;
    Texture texture;
    Image image;
    final Effect3D lit = new Effect3D(new Light(new Vector3D(0, 0, 4096), 3072, 1024), Effect3D.NORMAL_SHADING,
            false, null);

    void load() throws Exception {
        texture = new Texture("/texture.bmp", true);
        figure = new Figure("/figure.mbac");
        ActionTable actions = new ActionTable("/action.mtra");
        figure.setTexture(texture);
        figure.setPosture(actions, 0, FRAME % actions.getNumFrame(0));
    }

    /** FigureMidlet's view of the frame, at a distance. */
    static FigureLayout place(int distance, int centerX, int centerY) {
        AffineTrans t = FigureMidlet.view(FRAME);
        t.m23 = distance;
        FigureLayout layout = new FigureLayout();
        layout.setAffineTrans(t);
        layout.setPerspective(1, 4000, 512);
        layout.setCenter(centerX, centerY);
        return layout;
    }

    void drawImage() {
        image = Image.createImage(IMAGE_SIDE, IMAGE_SIDE);
        Graphics g = image.getGraphics();
        g.setColor(BACKGROUND);
        g.fillRect(0, 0, IMAGE_SIDE, IMAGE_SIDE);
        ((Graphics3D) g).drawFigure(figure, 0, 0, place(1000, IMAGE_SIDE / 2, IMAGE_SIDE / 2), lit);
    }

    void paint(Graphics g, int width, int height) {
        g.setColor(BACKGROUND);
        g.fillRect(0, 0, width, height);
        Graphics3D g3 = (Graphics3D) g;
        g3.drawFigure(figure, 0, 0, place(800, width / 2, 90), lit);
        // Texels (u, v) at (QUAD_X + u, QUAD_Y + v), unfiltered (command bit 0x80).
        int[] corners = {QUAD_X, QUAD_Y, 0, QUAD_X + QUAD_SIDE, QUAD_Y, 0, QUAD_X + QUAD_SIDE, QUAD_Y + QUAD_SIDE, 0,
                QUAD_X, QUAD_Y + QUAD_SIDE, 0};
        int[] texels = {0, 0, QUAD_SIDE, 0, QUAD_SIDE, QUAD_SIDE, 0, QUAD_SIDE};
        FigureLayout flat = new FigureLayout(new AffineTrans(4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0), 4096, 4096,
                0, 0);
        g3.renderPrimitives(texture, 0, 0, flat, new Effect3D(), Graphics3D.PRIMITVE_QUADS
                | Graphics3D.PDATA_TEXURE_COORD | 0x80, 1, corners, null, texels, null);
        g3.flush();
        g.drawImage(image, IMAGE_X, IMAGE_Y, Graphics.TOP | Graphics.LEFT);
    }
}

class OrderCanvas extends Canvas {
    final OrderScene scene;
    volatile boolean ready;
    volatile int painted;

    OrderCanvas(OrderScene scene) {
        this.scene = scene;
    }

    protected void paint(Graphics g) {
        if (ready) {
            scene.paint(g, getWidth(), getHeight());
        } else {
            g.setColor(OrderScene.BACKGROUND);
            g.fillRect(0, 0, getWidth(), getHeight());
        }
        painted++;
    }
}
