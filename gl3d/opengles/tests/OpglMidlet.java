import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
import com.quor.opgl.OpglGraphics;
import com.quor.opgl.ShortBuffer;

/**
 * The OpenGL ES milestone in the emulator: a full-screen canvas whose paint binds its
 * graphics and clears, draws a smooth-shaded triangle from direct buffers, a textured
 * quad from buffer objects with glDrawElements, the texture again with glDrawTexiOES,
 * points of three sizes from a point-size array, and reads a block of pixels back.
 * opgl_emulator_test makes the same calls straight against the library and compares.
 * Without MIDqlet-OPGL in the descriptor getInstance refuses.
 */
public class OpglMidlet extends MIDlet {
    protected void startApp() {
        OpglGraphics gl;
        try {
            gl = OpglGraphics.getInstance();
        } catch (IllegalStateException e) {
            System.out.println("getInstance: " + e.getMessage());
            return;
        }
        Scene canvas = new Scene(gl);
        canvas.setFullScreenMode(true);
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static FloatBuffer floats(float[] values) {
        FloatBuffer b = FloatBuffer.allocateDirect(values.length);
        b.put(0, values, 0, values.length);
        return b;
    }

    static class Scene extends OpglCanvas {
        Scene(OpglGraphics gl) {
            super(gl);
        }

        void draw(int w, int h) {
            gl.glClearColor(0.125f, 0.25f, 0.375f, 1);
            gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT | OpglGraphics.GL_DEPTH_BUFFER_BIT);

            gl.glShadeModel(OpglGraphics.GL_SMOOTH);
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, floats(new float[] {20, 20, 220, 40, 60, 150}));
            gl.glColorPointer(4, OpglGraphics.GL_FLOAT, 0, floats(new float[] {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}));
            gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
            gl.glEnableClientState(OpglGraphics.GL_COLOR_ARRAY);
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3);
            gl.glDisableClientState(OpglGraphics.GL_COLOR_ARRAY);
            gl.glColor4f(1, 1, 1, 1);

            // An 8 x 8 texture whose texels say where they are.
            ByteBuffer texels = ByteBuffer.allocateDirect(8 * 8 * 4);
            byte[] rgba = new byte[8 * 8 * 4];
            for (int y = 0; y < 8; y++) {
                for (int x = 0; x < 8; x++) {
                    int i = (y * 8 + x) * 4;
                    rgba[i] = (byte) (x * 32);
                    rgba[i + 1] = (byte) (y * 32);
                    rgba[i + 2] = (byte) (((x ^ y) & 1) * 255);
                    rgba[i + 3] = (byte) 255;
                }
            }
            texels.put(0, rgba, 0, rgba.length);
            int[] texture = new int[1];
            gl.glGenTextures(texture);
            gl.glBindTexture(OpglGraphics.GL_TEXTURE_2D, texture[0]);
            gl.glTexParameteri(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_MIN_FILTER, OpglGraphics.GL_NEAREST);
            gl.glTexParameteri(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_MAG_FILTER, OpglGraphics.GL_NEAREST);
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGBA, 8, 8, 0, OpglGraphics.GL_RGBA,
                    OpglGraphics.GL_UNSIGNED_BYTE, texels);
            gl.glTexEnvi(OpglGraphics.GL_TEXTURE_ENV, OpglGraphics.GL_TEXTURE_ENV_MODE, OpglGraphics.GL_REPLACE);
            gl.glEnable(OpglGraphics.GL_TEXTURE_2D);

            int[] buffers = new int[2];
            gl.glGenBuffers(buffers);
            gl.glBindBuffer(OpglGraphics.GL_ARRAY_BUFFER, buffers[0]);
            gl.glBufferData(OpglGraphics.GL_ARRAY_BUFFER, floats(new float[] {
                40, 170, 0, 0, 136, 170, 1, 0, 136, 266, 1, 1, 40, 266, 0, 1}), OpglGraphics.GL_STATIC_DRAW);
            gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 16, 0);
            gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 16, 8);
            gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
            gl.glBindBuffer(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            ShortBuffer indices = ShortBuffer.allocateDirect(6);
            indices.put(0, new short[] {0, 1, 2, 0, 2, 3}, 0, 6);
            gl.glBufferData(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, indices, OpglGraphics.GL_STATIC_DRAW);
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 6, OpglGraphics.GL_UNSIGNED_SHORT, 0);
            gl.glDisableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
            gl.glBindBuffer(OpglGraphics.GL_ARRAY_BUFFER, 0);
            gl.glBindBuffer(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, 0);
            gl.glDeleteBuffers(buffers);

            String extensions = gl.glGetString(OpglGraphics.GL_EXTENSIONS) + " ";
            boolean drawTexture = extensions.indexOf("GL_OES_draw_texture ") >= 0;
            boolean pointSizes = extensions.indexOf("GL_OES_point_size_array ") >= 0;
            if (drawTexture) {
                gl.glTexParameteriv(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_CROP_RECT_OES, new int[] {0, 0, 8, 8});
                gl.glDrawTexiOES(150, 40, 0, 64, 64);
            }
            gl.glDisable(OpglGraphics.GL_TEXTURE_2D);
            gl.glDeleteTextures(texture);

            if (pointSizes) {
                gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, floats(new float[] {170, 150, 200, 150, 220, 200}));
                gl.glPointSizePointerOES(OpglGraphics.GL_FLOAT, 0, floats(new float[] {4, 8, 12}));
                gl.glEnableClientState(OpglGraphics.GL_POINT_SIZE_ARRAY_OES);
                gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 3);
                gl.glDisableClientState(OpglGraphics.GL_POINT_SIZE_ARRAY_OES);
            }
            gl.glDisableClientState(OpglGraphics.GL_VERTEX_ARRAY);

            ByteBuffer block = ByteBuffer.allocateDirect(8 * 8 * 4);
            gl.glReadPixels(56, 250, 8, 8, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, block);
            int error = gl.glGetError();
            if (!told) {
                told = true;
                byte[] read = new byte[8 * 8 * 4];
                block.get(0, read, 0, read.length);
                StringBuffer line = new StringBuffer("read");
                for (int i = 0; i < read.length; i++) {
                    line.append(' ').append(Integer.toHexString(read[i] & 255));
                }
                System.out.println("canvas " + w + " " + h);
                System.out.println("draw texture " + drawTexture + ", point sizes " + pointSizes + ", error " + error);
                System.out.println(line.toString());
                System.out.println("opgl drawn");
            }
        }
    }
}
