import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

import com.quor.opgl.Buffer;
import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
import com.quor.opgl.IntBuffer;
import com.quor.opgl.OpglGraphics;
import com.quor.opgl.ShortBuffer;

/**
 * The binding's refusals and queries under vmrun, one fact a line, for OpglRules.expected:
 * array lengths and messages of the parameter calls, the pointer rules, the bounds that
 * every draw is checked against (direct buffers and buffer objects), texture images and
 * read-back sizes, the extensions the library has and the errors glGetError reports.
 */
public class OpglRules {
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
        int error = gl.glGetError();
        System.out.println(label + ": " + result + (error != 0 ? " (error 0x" + Integer.toHexString(error) + ")" : ""));
    }

    static FloatBuffer floats(int n) {
        FloatBuffer b = FloatBuffer.allocateDirect(n);
        float[] values = new float[n];
        for (int i = 0; i < n; i++) {
            values[i] = i % 7;
        }
        b.put(0, values, 0, n);
        return b;
    }

    static ShortBuffer shorts(short[] values) {
        ShortBuffer b = ShortBuffer.allocateDirect(values.length);
        b.put(0, values, 0, values.length);
        return b;
    }

    static ByteBuffer bytes(byte[] values) {
        ByteBuffer b = ByteBuffer.allocateDirect(values.length);
        b.put(0, values, 0, values.length);
        return b;
    }

    /** A buffer class of the application's own, whose memory it gives back itself. */
    static class OwnBuffer extends Buffer {
        OwnBuffer(int n) {
            super(n, 4);
        }

        void free() {
            finalize();
        }
    }

    static void disableAll() {
        int[] arrays = {OpglGraphics.GL_VERTEX_ARRAY, OpglGraphics.GL_NORMAL_ARRAY, OpglGraphics.GL_COLOR_ARRAY,
                OpglGraphics.GL_TEXTURE_COORD_ARRAY, OpglGraphics.GL_POINT_SIZE_ARRAY_OES};
        for (int i = 0; i < arrays.length; i++) {
            gl.glDisableClientState(arrays[i]);
        }
    }

    public static void main(String[] args) {
        gl = OpglGraphics.getInstance();
        Image image = Image.createImage(32, 32);
        final Graphics g = image.getGraphics();
        try {
            gl.glGetError();
        } catch (IllegalStateException e) {
            System.out.println("glGetError before bind: " + e.getMessage());
        }
        gl.bind(g);
        parameterCalls();
        pointerRules();
        directDraws();
        bufferObjectDraws();
        images();
        colourBufferAlpha();
        gl.release();
        try {
            gl.glIsEnabled(OpglGraphics.GL_BLEND);
        } catch (IllegalStateException e) {
            System.out.println("glIsEnabled after release: " + e.getMessage());
        }
        bindAfterBind(g);
        whatABindStartsFrom(g);
    }

    /** Target pixel (x, y) as OpenGL ES sees it while bound: "r g b". */
    static String pixel(int x, int y) {
        ByteBuffer b = ByteBuffer.allocateDirect(4);
        gl.glReadPixels(x, 31 - y, 1, 1, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, b);
        byte[] rgba = b.get(0, new byte[4], 0, 4);
        return (rgba[0] & 0xFF) + " " + (rgba[1] & 0xFF) + " " + (rgba[2] & 0xFF);
    }

    static void clearTo(float r, float g, float b) {
        gl.glDisable(OpglGraphics.GL_SCISSOR_TEST);
        gl.glColorMask(true, true, true, true);
        gl.glClearColor(r, g, b, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
    }

    /**
     * Each bind starts from what the target shows: what was drawn on it between binds,
     * and, outside the clip of the last release, what it kept rather than what OpenGL ES
     * drew there.
     */
    static void bindAfterBind(Graphics g) {
        g.setClip(0, 0, 32, 32);
        g.setColor(0x0000FF);
        g.fillRect(0, 0, 32, 32);
        gl.bind(g);
        System.out.println("bound over blue: " + pixel(5, 5));
        clearTo(1, 0, 0);
        gl.release();
        g.setColor(0x00FF00);
        g.fillRect(0, 0, 32, 4);
        gl.bind(g);
        System.out.println("rows drawn between binds: " + pixel(5, 1) + ", the rest " + pixel(5, 20));
        gl.release();
        g.setClip(0, 0, 16, 32);
        gl.bind(g);
        clearTo(1, 1, 1);
        gl.release();
        g.setClip(0, 0, 32, 32);
        gl.bind(g);
        System.out.println("inside the last clip: " + pixel(5, 20) + ", outside it " + pixel(24, 20) + " and "
                           + pixel(24, 1));
        gl.release();
    }

    /**
     * What a bind starts from, whichever call first needs it: the target as the bind found
     * it (not 2D drawing done while bound), under a clear that the scissor box or the
     * colour mask leaves in part, a clear of the depth buffer alone or a read.
     */
    static void whatABindStartsFrom(Graphics g) {
        g.setClip(0, 0, 32, 32);
        g.setColor(0x0000FF);
        g.fillRect(0, 0, 32, 32);
        gl.bind(g);
        g.setColor(0xFFFF00);
        g.fillRect(0, 0, 32, 32);
        System.out.println("2D drawing while bound: " + pixel(5, 5));
        clearTo(0, 0, 0);
        gl.release();
        g.setColor(0x00FF00);
        g.fillRect(0, 0, 32, 32);
        gl.bind(g);
        gl.glEnable(OpglGraphics.GL_SCISSOR_TEST);
        gl.glScissor(0, 0, 8, 8);
        gl.glClearColor(1, 1, 1, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
        gl.glDisable(OpglGraphics.GL_SCISSOR_TEST);
        System.out.println("scissored clear: inside " + pixel(2, 29) + ", outside " + pixel(20, 5));
        clearTo(0, 0, 0);
        gl.release();
        g.setColor(0x0000FF);
        g.fillRect(0, 0, 32, 32);
        gl.bind(g);
        gl.glColorMask(true, false, false, true);
        gl.glClearColor(1, 1, 1, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
        gl.glColorMask(true, true, true, true);
        System.out.println("clear of red alone over blue: " + pixel(5, 5));
        clearTo(0, 0, 0);
        gl.release();
        g.setColor(0xFF00FF);
        g.fillRect(0, 0, 32, 32);
        g.setColor(0x00FFFF);
        g.fillRect(10, 10, 4, 4);
        gl.bind(g);
        gl.glClear(OpglGraphics.GL_DEPTH_BUFFER_BIT);
        System.out.println("after a depth clear: " + pixel(5, 5) + " and " + pixel(11, 11));
        gl.release();
        g.setColor(0xFFFFFF);
        g.fillRect(12, 12, 1, 1);
        gl.bind(g);
        System.out.println("one pixel drawn between binds: " + pixel(12, 12) + ", beside it " + pixel(11, 12)
                           + " and " + pixel(13, 12));
        gl.release();
    }

    static void parameterCalls() {
        String extensions = gl.glGetString(OpglGraphics.GL_EXTENSIONS) + " ";
        System.out.println("point-size arrays: " + (extensions.indexOf("GL_OES_point_size_array ") >= 0));
        System.out.println("matrix palette: " + (extensions.indexOf("GL_OES_matrix_palette ") >= 0));
        System.out.println("draw texture: " + (extensions.indexOf("GL_OES_draw_texture ") >= 0));
        System.out.println("unknown string: " + gl.glGetString(0x1234) + ", error 0x" + Integer.toHexString(gl.glGetError()));
        System.out.println("version: " + gl.glGetString(OpglGraphics.GL_VERSION).startsWith("OpenGL ES-CM 1.1"));
        expect("fog colour of 3", new Call() { public void run() { gl.glFogfv(OpglGraphics.GL_FOG_COLOR, new float[3]); } });
        expect("fog density of 1", new Call() { public void run() {
            gl.glFogfv(OpglGraphics.GL_FOG_DENSITY, new float[] {0.5f}); } });
        expect("spot direction of 3", new Call() { public void run() {
            gl.glLightfv(OpglGraphics.GL_LIGHT0, OpglGraphics.GL_SPOT_DIRECTION, new float[3]); } });
        expect("light position of 3", new Call() { public void run() {
            gl.glLightfv(OpglGraphics.GL_LIGHT0, OpglGraphics.GL_POSITION, new float[3]); } });
        expect("material ambient and diffuse of 3", new Call() { public void run() {
            gl.glMaterialfv(OpglGraphics.GL_FRONT_AND_BACK, OpglGraphics.GL_AMBIENT_AND_DIFFUSE, new float[3]); } });
        expect("get material ambient and diffuse of 1", new Call() { public void run() {
            gl.glGetMaterialfv(OpglGraphics.GL_FRONT, OpglGraphics.GL_AMBIENT_AND_DIFFUSE, new float[1]); } });
        expect("load matrix of 15", new Call() { public void run() { gl.glLoadMatrixf(new float[15]); } });
        expect("load matrix null", new Call() { public void run() { gl.glLoadMatrixf(null); } });
        expect("gen textures of 0", new Call() { public void run() { gl.glGenTextures(new int[0]); } });
        expect("delete textures of 0", new Call() { public void run() { gl.glDeleteTextures(new int[0]); } });
        expect("gen buffers of 0", new Call() { public void run() { gl.glGenBuffers(new int[0]); } });
        expect("delete buffers of 0", new Call() { public void run() { gl.glDeleteBuffers(new int[0]); } });
        expect("modelview matrix into 15", new Call() { public void run() {
            gl.glGetIntegerv(OpglGraphics.GL_MODELVIEW_MATRIX, new int[15]); } });
        expect("viewport into 3", new Call() { public void run() {
            gl.glGetFloatv(OpglGraphics.GL_VIEWPORT, new float[3]); } });
        final int[] formats = new int[1];
        gl.glGetIntegerv(OpglGraphics.GL_NUM_COMPRESSED_TEXTURE_FORMATS, formats);
        expect("compressed formats one short", new Call() { public void run() {
            gl.glGetIntegerv(OpglGraphics.GL_COMPRESSED_TEXTURE_FORMATS, new int[formats[0] - 1]); } });
        expect("compressed formats", new Call() { public void run() {
            gl.glGetIntegerv(OpglGraphics.GL_COMPRESSED_TEXTURE_FORMATS, new int[formats[0]]); } });
        expect("clip plane of 3", new Call() { public void run() {
            gl.glClipPlanef(OpglGraphics.GL_CLIP_PLANE0, new float[3]); } });
        expect("texture crop rectangle of 3", new Call() { public void run() {
            gl.glTexParameteriv(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_CROP_RECT_OES, new int[3]); } });
        expect("point attenuation of 2", new Call() { public void run() {
            gl.glPointParameterfv(OpglGraphics.GL_POINT_DISTANCE_ATTENUATION, new float[2]); } });

        gl.glViewport(1, 2, 30, 29);
        int[] viewport = new int[6];
        viewport[4] = 77;
        viewport[5] = 78;
        gl.glGetIntegerv(OpglGraphics.GL_VIEWPORT, viewport);
        System.out.println("viewport: " + viewport[0] + " " + viewport[1] + " " + viewport[2] + " " + viewport[3]
                + ", untouched " + viewport[4] + " " + viewport[5]);
        // An unknown name counts as one value; OpenGL ES answers it with an error only.
        int[] one = {55};
        gl.glGetIntegerv(0x7777, one);
        System.out.println("unknown name: " + one[0] + " error 0x" + Integer.toHexString(gl.glGetError()));
        gl.glColorMask(true, false, true, false);
        boolean[] mask = new boolean[4];
        gl.glGetBooleanv(OpglGraphics.GL_COLOR_WRITEMASK, mask);
        System.out.println("colour mask: " + mask[0] + " " + mask[1] + " " + mask[2] + " " + mask[3]);
        gl.glColorMask(true, true, true, true);
        gl.glEnable(OpglGraphics.GL_BLEND);
        System.out.println("blend enabled: " + gl.glIsEnabled(OpglGraphics.GL_BLEND));
        gl.glDisable(OpglGraphics.GL_BLEND);
        int[] names = new int[2];
        gl.glGenTextures(names);
        gl.glBindTexture(OpglGraphics.GL_TEXTURE_2D, names[0]);
        System.out.println("texture names: " + (names[0] != 0 && names[1] != names[0]) + ", is texture "
                + gl.glIsTexture(names[0]));
        gl.glDeleteTextures(names);
        System.out.println("deleted is texture: " + gl.glIsTexture(names[0]));
        float[] light = new float[4];
        gl.glGetLightfv(OpglGraphics.GL_LIGHT0, OpglGraphics.GL_DIFFUSE, light);
        System.out.println("light 0 diffuse: " + light[0] + " " + light[1] + " " + light[2] + " " + light[3]);

        gl.glMatrixMode(0x1234);
        gl.glTexParameteri(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_MIN_FILTER, -5);
        System.out.println("errors after two bad calls: 0x" + Integer.toHexString(gl.glGetError()) + " 0x"
                + Integer.toHexString(gl.glGetError()) + " " + gl.glGetError());
        gl.glCurrentPaletteMatrixOES(0);
        System.out.println("error after the palette call: 0x" + Integer.toHexString(gl.glGetError()) + " then "
                + gl.glGetError());
    }

    static void pointerRules() {
        final FloatBuffer nine = floats(9);
        final ShortBuffer six = ShortBuffer.allocateDirect(6);
        final ByteBuffer four = ByteBuffer.allocateDirect(4);
        expect("vertex floats from shorts", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, six); } });
        expect("vertex shorts with stride 3", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_SHORT, 3, six); } });
        expect("vertex shorts with stride 4", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_SHORT, 4, six); } });
        expect("vertex fixed", new Call() { public void run() {
            gl.glVertexPointer(2, OpglGraphics.GL_FIXED, 0, nine); } });
        expect("vertex size 7", new Call() { public void run() { gl.glVertexPointer(7, OpglGraphics.GL_FLOAT, 0, nine); } });
        expect("colour bytes signed", new Call() { public void run() {
            gl.glColorPointer(4, OpglGraphics.GL_BYTE, 0, four); } });
        expect("colour unsigned bytes", new Call() { public void run() {
            gl.glColorPointer(4, OpglGraphics.GL_UNSIGNED_BYTE, 0, four); } });
        expect("normal floats with stride -4", new Call() { public void run() {
            gl.glNormalPointer(OpglGraphics.GL_FLOAT, -4, nine); } });
        expect("weight floats from shorts", new Call() { public void run() {
            gl.glWeightPointerOES(2, OpglGraphics.GL_FLOAT, 0, six); } });
        expect("weight shorts", new Call() { public void run() {
            gl.glWeightPointerOES(2, OpglGraphics.GL_SHORT, 0, six); } });
        expect("weight floats", new Call() { public void run() {
            gl.glWeightPointerOES(2, OpglGraphics.GL_FLOAT, 0, nine); } });
        expect("matrix index bytes from shorts", new Call() { public void run() {
            gl.glMatrixIndexPointerOES(2, OpglGraphics.GL_UNSIGNED_BYTE, 0, six); } });
        expect("matrix index bytes", new Call() { public void run() {
            gl.glMatrixIndexPointerOES(2, OpglGraphics.GL_UNSIGNED_BYTE, 0, four); } });
        expect("enable weight array", new Call() { public void run() {
            gl.glEnableClientState(OpglGraphics.GL_WEIGHT_ARRAY_OES); } });
        expect("point size from bytes", new Call() { public void run() {
            gl.glPointSizePointerOES(OpglGraphics.GL_FLOAT, 0, four); } });
        expect("point size floats", new Call() { public void run() {
            gl.glPointSizePointerOES(OpglGraphics.GL_FLOAT, 0, nine); } });
        expect("offset pointer without a buffer object", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 0); } });
        final OwnBuffer own = new OwnBuffer(9);
        expect("vertex from an own buffer class", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, own); } });
        own.free();
        expect("buffer data from a freed own buffer", new Call() { public void run() {
            gl.glBufferData(OpglGraphics.GL_ARRAY_BUFFER, own, OpglGraphics.GL_STATIC_DRAW); } });
    }

    static void directDraws() {
        final FloatBuffer nine = floats(9);
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, nine);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        expect("9 floats, 3 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        expect("9 floats, 4 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 4); } });
        expect("9 floats, first 1 of 3", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 1, 3); } });
        expect("count 0 past the end", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 50, 0); } });
        expect("negative count", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, -1); } });
        expect("first + count overflowing", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 2, Integer.MAX_VALUE - 1); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 16, nine);
        expect("stride 16, 3 vertices need 44 of 36 bytes", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        expect("stride 16, 2 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 2); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0x40000000, nine);
        expect("stride 2^30, 3 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, nine);
        final FloatBuffer bounded = floats(12);
        bounded.setBounds(3, 6);
        gl.glColorPointer(4, OpglGraphics.GL_FLOAT, 0, bounded);
        gl.glEnableClientState(OpglGraphics.GL_COLOR_ARRAY);
        expect("colours inside the bounds: 1 vertex", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 1); } });
        expect("colours past the bounds: 2 vertices", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 2); } });
        gl.glDisableClientState(OpglGraphics.GL_COLOR_ARRAY);
        gl.glEnableClientState(OpglGraphics.GL_NORMAL_ARRAY);
        expect("normal array enabled without a pointer", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        gl.glDisableClientState(OpglGraphics.GL_NORMAL_ARRAY);

        final FloatBuffer six = floats(18);
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, six);
        expect("indices 0 5 2 with 6 vertices", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, shorts(new short[] {0, 5, 2})); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, floats(15));
        expect("indices 0 5 2 with 5 vertices", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, shorts(new short[] {0, 5, 2})); } });
        expect("index 65535 as unsigned", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, shorts(new short[] {0, -1, 2})); } });
        expect("byte index 200", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_BYTE, bytes(new byte[] {0, (byte) 200, 1})); } });
        expect("short indices in a byte buffer", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, bytes(new byte[] {0, 1, 2})); } });
        expect("int indices", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 0x1405, IntBuffer.allocateDirect(3)); } });
        expect("null indices", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, null); } });
        disableAll();
        textureUnitDraws();
    }

    /** Each texture unit has a texture-coordinate array of its own, and each is checked. */
    static void textureUnitDraws() {
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, floats(9));
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        gl.glClientActiveTexture(OpglGraphics.GL_TEXTURE1);
        gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 0, floats(2));
        gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        gl.glClientActiveTexture(OpglGraphics.GL_TEXTURE0);
        gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 0, floats(6));
        gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        gl.glDisableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        expect("unit 1 holds 1 vertex, 3 drawn", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 3); } });
        expect("unit 1 holds 1 vertex, 1 drawn", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 1); } });
        expect("unit 1 holds 1 vertex, index 2", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_POINTS, OpglGraphics.GL_UNSIGNED_BYTE, bytes(new byte[] {0, 2})); } });
        gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        gl.glClientActiveTexture(OpglGraphics.GL_TEXTURE1);
        gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 0, floats(6));
        expect("both units hold 3 vertices", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_POINTS, 0, 3); } });
        gl.glDisableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        expect("unit 8", new Call() { public void run() { gl.glClientActiveTexture(OpglGraphics.GL_TEXTURE0 + 8); } });
        gl.glClientActiveTexture(OpglGraphics.GL_TEXTURE0);
        disableAll();
    }

    static void bufferObjectDraws() {
        final int[] names = new int[2];
        gl.glGenBuffers(names);
        gl.glBindBuffer(OpglGraphics.GL_ARRAY_BUFFER, names[0]);
        expect("direct pointer with a buffer object bound", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, floats(9)); } });
        gl.glBufferData(OpglGraphics.GL_ARRAY_BUFFER, floats(9), OpglGraphics.GL_STATIC_DRAW);
        int[] size = new int[1];
        gl.glGetBufferParameteriv(OpglGraphics.GL_ARRAY_BUFFER, OpglGraphics.GL_BUFFER_SIZE, size);
        System.out.println("buffer object size: " + size[0] + ", is buffer " + gl.glIsBuffer(names[0]));
        expect("offset pointer odd for floats", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 2); } });
        expect("offset pointer negative", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, -4); } });
        expect("buffer data of an own class", new Call() { public void run() {
            gl.glBufferData(OpglGraphics.GL_ARRAY_BUFFER, new OwnBuffer(3), OpglGraphics.GL_STATIC_DRAW); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 0);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        expect("buffer object, 3 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        expect("buffer object, 4 vertices", new Call() { public void run() { gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 4); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 12);
        expect("buffer object from offset 12, 3 vertices", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 0);
        gl.glBindBuffer(OpglGraphics.GL_ARRAY_BUFFER, 0);
        gl.glColorPointer(4, OpglGraphics.GL_FLOAT, 0, floats(12));
        gl.glEnableClientState(OpglGraphics.GL_COLOR_ARRAY);
        expect("buffer-object vertices, direct colours", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        expect("direct indices with a buffer-object array", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, shorts(new short[] {0, 1, 2})); } });
        expect("offset indices without an index buffer", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        gl.glBindBuffer(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, names[1]);
        gl.glBufferData(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, shorts(new short[] {0, 1, 2, 3}), OpglGraphics.GL_STATIC_DRAW);
        expect("offset indices with a direct array", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        expect("direct indices with an index buffer bound", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, OpglGraphics.GL_UNSIGNED_SHORT, shorts(new short[] {0, 1, 2})); } });
        gl.glDisableClientState(OpglGraphics.GL_COLOR_ARRAY);
        expect("indices 0 1 2 from the index buffer", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        expect("indices 1 2 3: vertex 3 past the store", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 2); } });
        expect("five indices from a store of four", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 5, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        expect("short indices at an odd offset", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 1, OpglGraphics.GL_UNSIGNED_SHORT, 1); } });
        expect("float indices", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 1, OpglGraphics.GL_FLOAT, 0); } });
        gl.glBufferSubData(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, 2, shorts(new short[] {9}));
        expect("index 9 written into the store", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        expect("sub data past the store", new Call() { public void run() {
            gl.glBufferSubData(OpglGraphics.GL_ELEMENT_ARRAY_BUFFER, 6, shorts(new short[] {1, 1})); } });
        expect("index 9 still in the store", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        // Deleting the bound buffer objects unbinds them: the vertex array would now read a
        // client address, and offset pointers have no buffer object to point into.
        gl.glDeleteBuffers(names);
        expect("draw after its buffer object was deleted", new Call() { public void run() {
            gl.glDrawArrays(OpglGraphics.GL_TRIANGLES, 0, 3); } });
        expect("offset pointer after the delete", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, 0); } });
        expect("offset indices after the delete", new Call() { public void run() {
            gl.glDrawElements(OpglGraphics.GL_TRIANGLES, 3, OpglGraphics.GL_UNSIGNED_SHORT, 0); } });
        expect("direct pointer after the delete", new Call() { public void run() {
            gl.glVertexPointer(3, OpglGraphics.GL_FLOAT, 0, floats(9)); } });
        disableAll();
    }

    /**
     * The colour buffer keeps alpha: white blended by the destination's alpha over a clear
     * to alpha 0 leaves black.
     */
    static void colourBufferAlpha() {
        int[] bits = new int[1];
        gl.glGetIntegerv(OpglGraphics.GL_ALPHA_BITS, bits);
        System.out.println("alpha bits above 0: " + (bits[0] > 0));
        int[] off = {OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_LIGHTING, OpglGraphics.GL_DEPTH_TEST,
                OpglGraphics.GL_FOG, OpglGraphics.GL_ALPHA_TEST, OpglGraphics.GL_CULL_FACE,
                OpglGraphics.GL_SCISSOR_TEST};
        for (int i = 0; i < off.length; i++) {
            gl.glDisable(off[i]);
        }
        gl.glViewport(0, 0, 32, 32);
        gl.glMatrixMode(OpglGraphics.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glMatrixMode(OpglGraphics.GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glColorMask(true, true, true, true);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
        gl.glEnable(OpglGraphics.GL_BLEND);
        gl.glBlendFunc(OpglGraphics.GL_DST_ALPHA, OpglGraphics.GL_ZERO);
        gl.glColor4f(1, 1, 1, 1);
        FloatBuffer quad = FloatBuffer.allocateDirect(8);
        quad.put(0, new float[] {-1, -1, 1, -1, -1, 1, 1, 1}, 0, 8);
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 0, quad);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        gl.glDrawArrays(OpglGraphics.GL_TRIANGLE_STRIP, 0, 4);
        ByteBuffer pixel = ByteBuffer.allocateDirect(4);
        gl.glReadPixels(16, 16, 1, 1, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, pixel);
        byte[] rgba = pixel.get(0, new byte[4], 0, 4);
        System.out.println("white by destination alpha over alpha 0: " + (rgba[0] & 0xFF) + " " + (rgba[1] & 0xFF)
                           + " " + (rgba[2] & 0xFF));
        gl.glDisable(OpglGraphics.GL_BLEND);
        disableAll();
    }

    static void images() {
        expect("16x16 RGB from 767 bytes", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGB, 16, 16, 0, OpglGraphics.GL_RGB,
                    OpglGraphics.GL_UNSIGNED_BYTE, ByteBuffer.allocateDirect(767)); } });
        expect("16x16 RGB from 768 bytes", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGB, 16, 16, 0, OpglGraphics.GL_RGB,
                    OpglGraphics.GL_UNSIGNED_BYTE, ByteBuffer.allocateDirect(768)); } });
        expect("16x16 RGB 565 from 256 shorts", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGB, 16, 16, 0, OpglGraphics.GL_RGB,
                    OpglGraphics.GL_UNSIGNED_SHORT_5_6_5, ShortBuffer.allocateDirect(256)); } });
        expect("RGB with 4444 from one byte", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGB, 16, 16, 0, OpglGraphics.GL_RGB,
                    OpglGraphics.GL_UNSIGNED_SHORT_4_4_4_4, ByteBuffer.allocateDirect(1)); } });
        expect("16x16 BGRA from 1023 bytes", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, 0x80E1, 16, 16, 0, 0x80E1,
                    OpglGraphics.GL_UNSIGNED_BYTE, ByteBuffer.allocateDirect(1023)); } });
        expect("texture from floats", new Call() { public void run() {
            gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGB, 1, 1, 0, OpglGraphics.GL_RGB,
                    OpglGraphics.GL_UNSIGNED_BYTE, FloatBuffer.allocateDirect(3)); } });
        expect("sub image 4x4 RGBA from 63 bytes", new Call() { public void run() {
            gl.glTexSubImage2D(OpglGraphics.GL_TEXTURE_2D, 0, 0, 0, 4, 4, OpglGraphics.GL_RGBA,
                    OpglGraphics.GL_UNSIGNED_BYTE, ByteBuffer.allocateDirect(63)); } });
        expect("compressed from null", new Call() { public void run() {
            gl.glCompressedTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_PALETTE4_RGB8_OES, 2, 2, 0,
                    null); } });
        // A 4-bit palette of 16 RGB entries and two bytes of indices: 50 bytes.
        expect("compressed palette of 50 bytes", new Call() { public void run() {
            gl.glCompressedTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_PALETTE4_RGB8_OES, 2, 2, 0,
                    ByteBuffer.allocateDirect(50)); } });
        expect("compressed palette of 49 bytes", new Call() { public void run() {
            gl.glCompressedTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_PALETTE4_RGB8_OES, 2, 2, 0,
                    ByteBuffer.allocateDirect(49)); } });
        expect("read 4x4 RGBA into 63 bytes", new Call() { public void run() {
            gl.glReadPixels(0, 0, 4, 4, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, ByteBuffer.allocateDirect(63)); } });
        expect("read depth", new Call() { public void run() {
            gl.glReadPixels(0, 0, 4, 4, 0x1902, OpglGraphics.GL_UNSIGNED_SHORT, ByteBuffer.allocateDirect(4096)); } });
        gl.glClearColor(1, 0, 0, 1);
        gl.glClear(OpglGraphics.GL_COLOR_BUFFER_BIT);
        final ByteBuffer pixel = ByteBuffer.allocateDirect(4);
        expect("read 1x1 RGBA into 4 bytes", new Call() { public void run() {
            gl.glReadPixels(5, 5, 1, 1, OpglGraphics.GL_RGBA, OpglGraphics.GL_UNSIGNED_BYTE, pixel); } });
        byte[] rgba = new byte[4];
        pixel.get(0, rgba, 0, 4);
        System.out.println("pixel: " + (rgba[0] & 255) + " " + (rgba[1] & 255) + " " + (rgba[2] & 255) + " " + (rgba[3] & 255));
    }
}
