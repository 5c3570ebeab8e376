import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
import com.quor.opgl.OpglGraphics;
import com.quor.opgl.ShortBuffer;

/**
 * The benchmarks' textured mesh, the one their C++ halves draw straight against the
 * library (bench_mesh.h): columns x rows quads of two triangles over a rectangle, with
 * positions and texture coordinates interleaved (four floats a vertex), and its 64 x 64
 * texture.
 */
final class BenchMesh {
    final FloatBuffer positions, texCoords;
    final ShortBuffer triangles;

    BenchMesh(int columns, int rows, int x, int y, int w, int h) {
        float[] vertices = new float[(columns + 1) * (rows + 1) * 4];
        int v = 0;
        for (int r = 0; r <= rows; r++) {
            for (int c = 0; c <= columns; c++) {
                vertices[v++] = x + c * w / (float) columns;
                vertices[v++] = y + r * h / (float) rows;
                vertices[v++] = c / (float) columns;
                vertices[v++] = r / (float) rows;
            }
        }
        short[] indices = new short[columns * rows * 6];
        int i = 0;
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < columns; c++) {
                int a = r * (columns + 1) + c, d = a + columns + 1;
                indices[i++] = (short) a;
                indices[i++] = (short) (a + 1);
                indices[i++] = (short) d;
                indices[i++] = (short) (a + 1);
                indices[i++] = (short) (d + 1);
                indices[i++] = (short) d;
            }
        }
        positions = FloatBuffer.allocateDirect(vertices.length);
        positions.put(0, vertices, 0, vertices.length);
        texCoords = FloatBuffer.allocateDirect(vertices.length);
        texCoords.put(0, vertices, 0, vertices.length);
        // The same interleaved data, from its third float on.
        texCoords.setBounds(2, vertices.length - 2);
        triangles = ShortBuffer.allocateDirect(indices.length);
        triangles.put(0, indices, 0, indices.length);
    }

    /**
     * What stays from frame to frame when the mesh is drawn on a bound gl: its texture
     * (linear, enabled), the w x h canvas's own pixels as coordinates, and the arrays
     * pointing at the mesh. The texture's name.
     */
    int prepare(OpglGraphics gl, int w, int h) {
        int[] texture = new int[1];
        gl.glGenTextures(texture);
        gl.glBindTexture(OpglGraphics.GL_TEXTURE_2D, texture[0]);
        gl.glTexParameteri(OpglGraphics.GL_TEXTURE_2D, OpglGraphics.GL_TEXTURE_MIN_FILTER, OpglGraphics.GL_LINEAR);
        gl.glTexImage2D(OpglGraphics.GL_TEXTURE_2D, 0, OpglGraphics.GL_RGBA, 64, 64, 0, OpglGraphics.GL_RGBA,
                OpglGraphics.GL_UNSIGNED_BYTE, texels());
        gl.glEnable(OpglGraphics.GL_TEXTURE_2D);
        gl.glViewport(0, 0, w, h);
        gl.glMatrixMode(OpglGraphics.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrthof(0, w, h, 0, -1, 1);
        gl.glMatrixMode(OpglGraphics.GL_MODELVIEW);
        gl.glVertexPointer(2, OpglGraphics.GL_FLOAT, 16, positions);
        gl.glTexCoordPointer(2, OpglGraphics.GL_FLOAT, 16, texCoords);
        gl.glEnableClientState(OpglGraphics.GL_VERTEX_ARRAY);
        gl.glEnableClientState(OpglGraphics.GL_TEXTURE_COORD_ARRAY);
        return texture[0];
    }

    /** The mesh's RGBA texels: byte t is t x 7. */
    static ByteBuffer texels() {
        ByteBuffer texels = ByteBuffer.allocateDirect(64 * 64 * 4);
        byte[] rgba = new byte[64 * 64 * 4];
        for (int t = 0; t < rgba.length; t++) {
            rgba[t] = (byte) (t * 7);
        }
        texels.put(0, rgba, 0, rgba.length);
        return texels;
    }
}
