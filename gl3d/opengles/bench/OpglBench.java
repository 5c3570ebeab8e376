import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

import com.quor.opgl.ByteBuffer;
import com.quor.opgl.OpglGraphics;
import com.quor.opgl.ShortBuffer;

/**
 * Frames per second of a 1,000-triangle textured mesh at 240 x 320 through the binding:
 * whole frames (bind, which copies the target in, draw, release, which copies it back)
 * and draws alone inside one bind, each waited for with a one-pixel read. The mesh is the
 * one opgl_mesa_bench draws straight against the library.
 */
public class OpglBench {
    static final int W = 240, H = 320, COLUMNS = 20, ROWS = 25, MILLIS = 3000;

    public static void main(String[] args) {
        OpglGraphics gl = OpglGraphics.getInstance();
        Graphics g = Image.createImage(W, H).getGraphics();
        BenchMesh mesh = new BenchMesh(COLUMNS, ROWS, 0, 0, W, H);
        ShortBuffer triangles = mesh.triangles;
        ByteBuffer pixel = ByteBuffer.allocateDirect(4);

        gl.bind(g);
        mesh.prepare(gl, W, H);
        gl.release();

        int frames = 0;
        long start = System.currentTimeMillis(), spent;
        do {
            gl.bind(g);
            frame(gl, triangles, frames++);
            gl.release();
            spent = System.currentTimeMillis() - start;
        } while (spent < MILLIS);
        System.out.println("binding, whole frames (copy in and back): " + (frames * 1000 / spent) + " frames/s");

        gl.bind(g);
        frames = 0;
        start = System.currentTimeMillis();
        do {
            frame(gl, triangles, frames++);
            gl.glReadPixels(0, 0, 1, 1, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, pixel);
            spent = System.currentTimeMillis() - start;
        } while (spent < MILLIS);
        gl.release();
        System.out.println("binding, draws alone: " + (frames * 1000 / spent) + " frames/s");
    }

    static void frame(OpglGraphics gl, ShortBuffer triangles, int n) {
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
        gl.glLoadIdentity();
        gl.glTranslatef(n % 8, 0, 0);
        gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, triangles);
    }
}
