package javax.microedition.m3g;

/** Per-vertex attribute values: 2 to 4 components of 8 or 16 bits each. */
public class VertexArray extends Object3D {
    public VertexArray(int numVertices, int numComponents, int componentSize) {
        if (numVertices < 1 || numVertices > 65535 || numComponents < 2 || numComponents > 4 || componentSize < 1
                || componentSize > 2) {
            throw new IllegalArgumentException();
        }
        attach(makeI(numVertices, numComponents, componentSize));
    }

    VertexArray(int peer) {
        super(peer);
    }

    public int getVertexCount() {
        return NTVgetnumVertices();
    }

    public int getComponentCount() {
        return NTVgetnumComponents();
    }

    public int getComponentType() {
        return NTVgetcomponentSize();
    }

    public void set(int firstVertex, int numVertices, short[] values) {
        checkRange(firstVertex, numVertices, values == null ? -1 : values.length, 2);
        NTVset(firstVertex, numVertices, values);
    }

    public void set(int firstVertex, int numVertices, byte[] values) {
        checkRange(firstVertex, numVertices, values == null ? -1 : values.length, 1);
        NTVset2(firstVertex, numVertices, values);
    }

    public void get(int firstVertex, int numVertices, short[] values) {
        checkRange(firstVertex, numVertices, values == null ? -1 : values.length, 2);
        NTVgets(firstVertex, numVertices, values);
    }

    public void get(int firstVertex, int numVertices, byte[] values) {
        checkRange(firstVertex, numVertices, values == null ? -1 : values.length, 1);
        NTVgetb(firstVertex, numVertices, values);
    }

    /** The checks of set and get: a present array of the right element size, long enough, inside the array. */
    private void checkRange(int first, int count, int length, int componentSize) {
        if (length < 0) {
            throw new NullPointerException();
        }
        if (count < 0 || getComponentType() != componentSize || length < count * getComponentCount()) {
            throw new IllegalArgumentException();
        }
        if (first < 0 || first > getVertexCount() - count) {
            throw new IndexOutOfBoundsException();
        }
    }

    static native int makeI(int numVertices, int numComponents, int componentSize);

    private native void closeI();

    private native void finalize();

    native int NTVgetnumVertices();

    native int NTVgetnumComponents();

    native int NTVgetcomponentSize();

    native void NTVset(int first, int count, short[] values);

    native void NTVset2(int first, int count, byte[] values);

    native void NTVgets(int first, int count, short[] values);

    native void NTVgetb(int first, int count, byte[] values);
}
