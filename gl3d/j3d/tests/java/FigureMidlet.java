import com.ombrel.graphics.j3d.ActionTable;
import com.ombrel.graphics.j3d.AffineTrans;
import com.ombrel.graphics.j3d.Effect3D;
import com.ombrel.graphics.j3d.Figure;
import com.ombrel.graphics.j3d.FigureLayout;
import com.ombrel.graphics.j3d.Graphics3D;
import com.ombrel.graphics.j3d.Light;
import com.ombrel.graphics.j3d.Texture;
import com.ombrel.graphics.j3d.Vector3D;
import com.ombrel.util.Rectangle;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The 3D milestone: a figure, a texture and an action table from the JAR, drawn animated,
 * textured and lit through the canvas graphics for ten seconds, then one final frame; the
 * transform and vector arithmetic on a table of cases; without the engine library the
 * error the natives raise, and the VM going on.
 */
public class FigureMidlet extends MIDlet implements Runnable {
    static final int BACKGROUND = 0x203040;
    static final int SECONDS = 10;

    Figure figure;
    Texture texture;
    ActionTable actions;
    FigureCanvas canvas;

    protected void startApp() {
        canvas = new FigureCanvas(this);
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
            rectangles();
            try {
                texture = new Texture("/texture.bmp", true);
                figure = new Figure("/figure.mbac");
                actions = new ActionTable("/action.mtra");
            } catch (Throwable e) {
                System.out.println("load: " + e.getClass().getName());
                System.out.println("the VM goes on");
                return;
            }
            figure.setTexture(texture);
            System.out.println("actions " + actions.getNumAction() + ", frames " + actions.getNumFrame(0));
            animate();
            arithmetic();
            System.out.println("done");
        } catch (Throwable e) {
            System.out.println("failed: " + e);
        }
    }

    void animate() throws InterruptedException {
        System.out.println("canvas " + canvas.getWidth() + " " + canvas.getHeight());
        long start = System.currentTimeMillis();
        int frame = 0;
        while (System.currentTimeMillis() - start < SECONDS * 1000) {
            canvas.frame = frame++;
            canvas.repaint();
            canvas.serviceRepaints();
        }
        long spent = System.currentTimeMillis() - start;
        System.out.println("frames " + frame + " in " + spent + " ms, painted " + canvas.painted);
        canvas.frame = frame;
        canvas.repaint();
        canvas.serviceRepaints();
        System.out.println("final frame " + frame);
    }

    /** The frame's view: turned about y, then about x, from the frame number; in front of the eye. */
    static AffineTrans view(int frame) {
        AffineTrans t = new AffineTrans();
        t.rotationY(frame * 37 & 4095);
        AffineTrans x = new AffineTrans();
        x.rotationX(frame * 23 & 4095);
        t.multiply(x);
        t.m23 = 400;
        return t;
    }

    static int seed = 12345;

    static int next() {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % 5000;
    }

    static String v(Vector3D a) {
        return a.x + " " + a.y + " " + a.z;
    }

    static String m(AffineTrans t) {
        return t.m00 + " " + t.m01 + " " + t.m02 + " " + t.m03 + " " + t.m10 + " " + t.m11 + " " + t.m12 + " " + t.m13
                + " " + t.m20 + " " + t.m21 + " " + t.m22 + " " + t.m23;
    }

    static AffineTrans randomTrans() {
        return new AffineTrans(next(), next(), next(), next(), next(), next(), next(), next(), next(), next(), next(),
                next());
    }

    static Vector3D randomVector() {
        return new Vector3D(next(), next(), next());
    }

    /** Each case prints one line the test computes again with the engine's own functions. */
    static void arithmetic() {
        for (int i = 0; i < 8; i++) {
            AffineTrans a = randomTrans(), b = randomTrans();
            Vector3D p = randomVector(), q = randomVector();
            int angle = next();
            AffineTrans product = new AffineTrans();
            product.multiply(a, b);
            System.out.println("multiply " + m(product));
            System.out.println("transPoint " + v(a.transPoint(p)));
            AffineTrans r = randomTrans();
            r.rotationZ(angle);
            System.out.println("rotationZ " + m(r));
            r.rotationV(q, angle);
            System.out.println("rotationV " + m(r));
            System.out.println("inner " + p.innerProduct(q));
            Vector3D c = new Vector3D(p.x, p.y, p.z);
            c.outerProduct(q);
            System.out.println("outer " + v(c));
            c.unit();
            System.out.println("unit " + v(c));
        }
    }

    static void rectangles() {
        Rectangle r = new Rectangle(10, 0, 0x7fffffff, 10);
        Rectangle.intersection(r, 5, 0, 10, 10);
        System.out.println("rectangle " + r.x + " " + r.y + " " + r.width + " " + r.height + " "
                + Rectangle.contains(0, 0, 10, 10, 10, 10) + " " + Rectangle.intersects(0, 0, 10, 10, 10, 0, 5, 5));
    }
}

class FigureCanvas extends Canvas {
    final FigureMidlet midlet;
    int frame;
    int painted;
    final FigureLayout layout = new FigureLayout();
    final Effect3D effect = new Effect3D(new Light(new Vector3D(0, 0, 4096), 3072, 1024), Effect3D.NORMAL_SHADING,
            false, null);

    FigureCanvas(FigureMidlet midlet) {
        this.midlet = midlet;
    }

    protected void paint(Graphics g) {
        g.setColor(FigureMidlet.BACKGROUND);
        g.fillRect(0, 0, getWidth(), getHeight());
        if (midlet.figure == null) {
            return;
        }
        midlet.figure.setPosture(midlet.actions, 0, frame % midlet.actions.getNumFrame(0));
        layout.setAffineTrans(FigureMidlet.view(frame));
        layout.setPerspective(1, 4000, 512);
        layout.setCenter(getWidth() / 2, getHeight() / 2);
        ((Graphics3D) g).drawFigure(midlet.figure, 0, 0, layout, effect);
        painted++;
    }
}
