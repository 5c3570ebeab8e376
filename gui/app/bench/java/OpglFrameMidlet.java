import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

import com.quor.opgl.OpglGraphics;

/**
 * The frames of a game that draws 2D and 3D on its full-screen canvas, timed inside
 * paint, for quor_opgl_frame_bench. Three cases:
 *
 *   untouched   the 3D alone (clear, then a 1,000-triangle textured mesh), so that the
 *               target holds between frames what the binding wrote back;
 *   hud         the same, with a 60 x 12 score box drawn in 2D over it each frame;
 *   background  a whole-screen image drawn in 2D each frame, the mesh over it (the depth
 *               buffer cleared only).
 *
 * Each round times FRAMES frames of each case's 2D drawing alone (REPEATS times in
 * each), then FRAMES frames of the 2D and the 3D through the binding, and prints
 * "round R CASE 2d MICROS binding MICROS" (microseconds a frame), then
 * "straight R CASE" and a pause of PAUSE ms, in which opgl_frame_bench.cpp makes the same
 * GL calls straight against the library; "done" at the end.
 */
public class OpglFrameMidlet extends MIDlet implements Runnable {
    static final String[] CASES = {"untouched", "hud", "background"};
    static final int ROUNDS = 7, FRAMES = 100, WARM_UP = 10, PAUSE = 1000;
    // The 2D drawing alone is timed this many times a frame: a frame's worth is well
    // under the clock's millisecond.
    static final int REPEATS = 20;
    static final int COLUMNS = 20, ROWS = 25;
    // The mesh's place on the canvas: the background shows around it.
    static final int MESH_X = 30, MESH_Y = 40, MESH_W = 180, MESH_H = 240;

    FrameCanvas canvas;

    protected void startApp() {
        if (canvas != null) {
            return;
        }
        canvas = new FrameCanvas();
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
            while (!canvas.isShown()) {
                Thread.sleep(20);
            }
            canvas.prepare();
            System.out.println("canvas " + canvas.getWidth() + " " + canvas.getHeight());
            for (int round = 1; round <= ROUNDS; round++) {
                for (int c = 0; c < CASES.length; c++) {
                    long alone = canvas.time(c, false), bound = canvas.time(c, true);
                    System.out.println("round " + round + " " + CASES[c] + " 2d " + alone + " binding " + bound);
                    // The benchmark makes the same GL calls straight against the library now.
                    System.out.println("straight " + round + " " + CASES[c]);
                    Thread.sleep(PAUSE);
                }
            }
            System.out.println("done");
        } catch (Throwable t) {
            System.out.println("failed " + t);
        }
    }

    static class FrameCanvas extends Canvas {
        OpglGraphics gl;
        Image background;
        BenchMesh mesh;
        int texture;
        // What paint does, and the time it spent.
        int scene;
        boolean with3d;
        int frame;
        long spent;

        void prepare() {
            int w = getWidth(), h = getHeight();
            background = Image.createImage(w, h);
            Graphics b = background.getGraphics();
            for (int y = 0; y < h; y += 8) {
                for (int x = 0; x < w; x += 8) {
                    b.setColor((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 8) * 24);
                    b.fillRect(x, y, 8, 8);
                }
            }
            mesh = new BenchMesh(COLUMNS, ROWS, MESH_X, MESH_Y, MESH_W, MESH_H);
            gl = OpglGraphics.getInstance();
        }

        /** Microseconds a frame of the case, with the 3D or without. */
        long time(int c, boolean threeD) {
            scene = c;
            with3d = threeD;
            for (int n = 0; n < WARM_UP; n++) {
                repaint();
                serviceRepaints();
            }
            spent = 0;
            for (int n = 0; n < FRAMES; n++) {
                repaint();
                serviceRepaints();
            }
            return spent * 1000 / FRAMES / (threeD ? 1 : REPEATS);
        }

        protected void paint(Graphics g) {
            if (gl == null) {
                return;
            }
            long start = System.currentTimeMillis();
            if (with3d) {
                under(g);
                gl.bind(g);
                try {
                    draw();
                } finally {
                    gl.release();
                }
                over(g);
            } else {
                for (int i = 0; i < REPEATS; i++) {
                    under(g);
                    over(g);
                }
            }
            spent += System.currentTimeMillis() - start;
            frame++;
        }

        /** The case's 2D drawing under the 3D. */
        void under(Graphics g) {
            if (scene == 2) {
                g.drawImage(background, 0, 0, Graphics.TOP | Graphics.LEFT);
            }
        }

        /** The case's 2D drawing over the 3D. */
        void over(Graphics g) {
            if (scene == 1) {
                g.setColor(0x000040);
                g.fillRect(4, 4, 60, 12);
                g.setColor(0xFFFF00);
                g.setFont(Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL));
                g.drawString("score " + frame, 6, 4, Graphics.TOP | Graphics.LEFT);
            }
        }

        void draw() {
            int w = getWidth(), h = getHeight();
            if (texture == 0) {
                texture = mesh.prepare(gl, w, h);
            }
            if (scene == 2) {
                gl.glClear(OpglGraphics.GL_DEPTH_BUFFER_BIT);
            } else {
                gl.glClearColor(0, 0, 0, 1);
                gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT | OpglGraphics.GL_DEPTH_BUFFER_BIT);
            }
            gl.glLoadIdentity();
            gl.glTranslatef(frame % 8, 0, 0);
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, mesh.triangles);
        }
    }
}
