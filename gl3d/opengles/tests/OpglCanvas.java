import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

import com.quor.opgl.OpglGraphics;

/**
 * A canvas that paints with OpenGL ES: paint binds the graphics, puts the canvas's own
 * pixels in place (the origin at its top left, y downwards, no dithering), lets draw make
 * the scene's calls and releases. opgl_emulator_test makes the same set-up calls.
 */
abstract class OpglCanvas extends Canvas {
    final OpglGraphics gl;
    boolean told;  // what the first paint read back is printed

    OpglCanvas(OpglGraphics gl) {
        this.gl = gl;
    }

    protected void paint(Graphics g) {
        int w = getWidth(), h = getHeight();
        gl.bind(g);
        try {
            gl.glViewport(0, 0, w, h);
            gl.glMatrixMode(OpglGraphics.GL_PROJECTION);
            gl.glLoadIdentity();
            gl.glOrthof(0, w, h, 0, -1, 1);
            gl.glMatrixMode(OpglGraphics.GL_MODELVIEW);
            gl.glLoadIdentity();
            gl.glDisable(OpglGraphics.GL_DITHER);
            draw(w, h);
        } finally {
            gl.release();
        }
    }

    abstract void draw(int w, int h);
}
