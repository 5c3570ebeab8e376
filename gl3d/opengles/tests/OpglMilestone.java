import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
import com.quor.opgl.OpglGraphics;
import com.quor.opgl.ShortBuffer;

/**
 * Draws into a mutable image through the OpenGL ES binding and prints what an
 * application sees, one fact a line, for opgl_milestone.py: refused calls by name,
 * glGetError, and the image's pixels after two bind and release pairs.
 */
public class OpglMilestone {
    static final int W = 64, H = 48;
    static OpglGraphics gl;

    interface Call {
        void run();
    }

    static void expect(String label, Call call) {
        String result = "ok";
        try {
            call.run();
        } catch (Throwable t) {
            String n = t.getClass().getName();
            result = n.substring(n.lastIndexOf('.') + 1) + (t.getMessage() == null ? "" : " " + t.getMessage());
        }
        System.out.println(label + ": " + result);
    }

    static FloatBuffer floats(float[] values) {
        FloatBuffer b = FloatBuffer.allocateDirect(values.length);
        b.put(0, values, 0, values.length);
        return b;
    }

    static void dump(Image image, String label) {
        int[] row = new int[W];
        for (int y = 0; y < H; y++) {
            image.getRGB(row, 0, W, 0, y, W, 1);
            StringBuffer b = new StringBuffer(label).append(' ').append(y);
            for (int x = 0; x < W; x++) {
                b.append(' ').append(Integer.toHexString(row[x] & 0xFFFFFF));
            }
            System.out.println(b.toString());
        }
    }

    public static void main(String[] args) {
        try {
            gl = OpglGraphics.getInstance();
        } catch (IllegalStateException e) {
            System.out.println("getInstance: " + e.getMessage());
            return;
        }
        Image image = Image.createImage(W, H);
        final Graphics g = image.getGraphics();
        g.setColor(0x00FF00);
        g.fillRect(0, 0, W, H);

        expect("clear before bind", new Call() { public void run() { gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT); } });
        expect("bind null", new Call() { public void run() { gl.bind(null); } });
        expect("bind string", new Call() { public void run() { gl.bind("screen"); } });

        g.setClip(4, 4, 56, 40);
        gl.bind(g);
        expect("bind twice", new Call() { public void run() { gl.bind(g); } });
        gl.glViewport(0, 0, W, H);
        gl.glMatrixMode(OpglGraphics.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrthof(0, W, H, 0, -1, 1);
        gl.glMatrixMode(OpglGraphics.GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glDisable(OpglGraphics.GL_DITHER);
        gl.glShadeModel(OpglGraphics.GL_FLAT);
        gl.glClearColor(0, 0, 1, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);

        final FloatBuffer vertices = floats(new float[] {8, 6, 56, 10, 20, 42, 40, 30, 62, 46, 30, 47});
        final ShortBuffer shortBuffer = ShortBuffer.allocateDirect(6);
        expect("float pointer from shorts", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, shortBuffer); } });
        expect("float stride 6", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 6, vertices); } });
        expect("negative stride", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, -8, vertices); } });
        expect("fixed type", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FIXED, 0, vertices); } });
        expect("null pointer", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, null); } });
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, vertices);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);

        expect("draw 7 of 6", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 4, 3); } });
        expect("negative first", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, -1, 3); } });
        expect("overflowing count", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 1, Integer.MAX_VALUE); } });
        gl.glEnableClientState(OpglGraphics.GL_COLOR_ARRAY);
        expect("colour array without pointer", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        gl.glDisableClientState(OpglGraphics.GL_COLOR_ARRAY);
        final ShortBuffer pastEnd = ShortBuffer.allocateDirect(3);
        pastEnd.put(0, new short[] {3, 6, 5}, 0, 3);
        expect("index past the end", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, pastEnd); } });
        expect("byte indices as shorts", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, ByteBuffer.allocateDirect(3)); } });
        // Bounds of four floats leave two vertices behind the pointer.
        final FloatBuffer bounded = floats(new float[] {8, 6, 56, 10, 20, 42});
        bounded.setBounds(0, 4);
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, bounded);
        expect("draw past the bounds", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        gl.glMatrixMode(0x1234);
        System.out.println("error after bad matrix mode: " + gl.glGetError());
        System.out.println("error after that: " + gl.glGetError());

        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, vertices);
        gl.glColor4f(1, 1, 0, 1);
        expect("draw triangle A", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        final ShortBuffer indices = ShortBuffer.allocateDirect(3);
        indices.put(0, new short[] {3, 4, 5}, 0, 3);
        gl.glColor4f(0, 1, 1, 1);
        expect("draw triangle B", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, indices); } });
        gl.release();
        gl.release();
        expect("clear after release", new Call() { public void run() { gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT); } });
        dump(image, "first");

        // A second pair without a clear: the target's pixels are what OpenGL ES draws over.
        g.setClip(0, 0, W, H);
        gl.bind(g);
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, floats(new float[] {2, 40, 14, 40, 2, 47}));
        gl.glColor4f(1, 0, 1, 1);
        gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3);
        gl.release();
        dump(image, "second");
    }
}
