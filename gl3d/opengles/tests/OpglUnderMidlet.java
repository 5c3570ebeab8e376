import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
import com.quor.opgl.OpglGraphics;

/**
 * OpenGL ES over 2D: a full-screen canvas whose paint draws, on black, 32 columns in
 * 2D, one for each 5-bit level (red the level, green its opposite, blue seven times it), binds and
 * doubles what it finds in the lower half twice by blending (the destination's colour
 * added to itself), so that the least difference in what the bind loaded shows, reads
 * back a row of the lower half and releases. opgl_emulator_test makes the same calls
 * straight against the library over the 2D picture drawn in as a texture.
 */
public class OpglUnderMidlet extends MIDlet {
    protected void startApp() {
        Under canvas = new Under(OpglGraphics.getInstance());
        canvas.setFullScreenMode(true);
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static class Under extends OpglCanvas {
        Under(OpglGraphics gl) {
            super(gl);
        }

        protected void paint(Graphics g) {
            int w = getWidth(), h = getHeight();
            g.setColor(0);
            g.fillRect(0, 0, w, h);
            for (int level = 0; level < 32; level++) {
                g.setColor(level << 3, (31 - level) << 3, (level * 7 & 31) << 3);
                g.fillRect(level * 7, 0, 7, h);
            }
            super.paint(g);
        }

        void draw(int w, int h) {
            gl.glEnable(OpglGraphics.GL_BLEND);
            gl.glBlendFunc(OpglGraphics.GL_DST_COLOR, OpglGraphics.GL_ONE);
            gl.glColor4f(1, 1, 1, 1);
            FloatBuffer corners = FloatBuffer.allocateDirect(8);
            corners.put(0, new float[] {0, h / 2, w, h / 2, 0, h, w, h}, 0, 8);
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, corners);
            gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLE_STRIP, 0, 4);
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLE_STRIP, 0, 4);
            gl.glDisableClientState(OpglGraphics.GL_VERTEX_ARRAY);
            gl.glDisable(OpglGraphics.GL_BLEND);

            ByteBuffer row = ByteBuffer.allocateDirect(224 * 4);
            gl.glReadPixels(0, 40, 224, 1, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, row);
            if (!told) {
                told = true;
                byte[] read = new byte[224 * 4];
                row.get(0, read, 0, read.length);
                StringBuffer line = new StringBuffer("read");
                for (int i = 0; i < read.length; i += 28) {
                    line.append(' ').append(Integer.toHexString(read[i] & 255)).append(',')
                        .append(Integer.toHexString(read[i + 1] & 255)).append(',')
                        .append(Integer.toHexString(read[i + 2] & 255));
                }
                System.out.println(line.toString());
                System.out.println("under drawn, error " + gl.glGetError());
            }
        }
    }
}
