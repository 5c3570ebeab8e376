import com.quor.opgl.ByteBuffer;
import com.quor.opgl.FloatBuffer;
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
