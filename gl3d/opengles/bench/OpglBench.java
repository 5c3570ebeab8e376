import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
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
        float[] vertices = new float[(COLUMNS + 1) * (ROWS + 1) * 4];
        int v = 0;
        for (int r = 0; r <= ROWS; r++) {
            for (int c = 0; c <= COLUMNS; c++) {
                vertices[v++] = c * W / (float) COLUMNS;
                vertices[v++] = r * H / (float) ROWS;
                vertices[v++] = c / (float) COLUMNS;
                vertices[v++] = r / (float) ROWS;
            }
        }
        short[] indices = new short[COLUMNS * ROWS * 6];
        int i = 0;
        for (int r = 0; r < ROWS; r++) {
            for (int c = 0; c < COLUMNS; c++) {
                int a = r * (COLUMNS + 1) + c, b = a + COLUMNS + 1;
                indices[i++] = (short) a;
                indices[i++] = (short) (a + 1);
                indices[i++] = (short) b;
                indices[i++] = (short) (a + 1);
                indices[i++] = (short) (b + 1);
                indices[i++] = (short) b;
            }
        }
        FloatBuffer positions = FloatBuffer.allocateDirect(vertices.length);
        positions.put(0, vertices, 0, vertices.length);
        FloatBuffer texCoords = FloatBuffer.allocateDirect(vertices.length);
        texCoords.put(0, vertices, 0, vertices.length);
        // The same interleaved data, from its third float on.
        texCoords.setBounds(2, vertices.length - 2);
        ShortBuffer triangles = ShortBuffer.allocateDirect(indices.length);
        triangles.put(0, indices, 0, indices.length);
        ByteBuffer texels = ByteBuffer.allocateDirect(64 * 64 * 4);
        byte[] rgba = new byte[64 * 64 * 4];
        for (int t = 0; t < rgba.length; t++) {
            rgba[t] = (byte) (t * 7);
        }
        texels.put(0, rgba, 0, rgba.length);
        ByteBuffer pixel = ByteBuffer.allocateDirect(4);

        gl.bind(g);
        int[] texture = new int[1];
        gl.glGenTextures(texture);
        gl.glBindTexture(OpglGraphics.GL_TEXTURE_2D, texture[0]);
        gl.glTexParameteri(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_MIN_FILTER, OpglGraphics.GL_LINEAR);
        gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGBA, 64, 64, 0, OpglGraphics.GL_RGBA,
                OpglGraphics.GL_UNSIGNED_BYTE, texels);
        gl.glEnable(OpglGraphics.GL_TEXTURE_2D);
        gl.glViewport(0, 0, W, H);
        gl.glMatrixMode(OpglGraphics.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrthof(0, W, H, 0, -1, 1);
        gl.glMatrixMode(OpglGraphics.GL_MODELVIEW);
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 16, positions);
        gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 16, texCoords);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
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
