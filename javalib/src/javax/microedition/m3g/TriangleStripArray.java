package javax.microedition.m3g;

/** Triangle strips over implicit (consecutive) or explicit vertex indices. */
public class TriangleStripArray extends IndexBuffer {
    public TriangleStripArray(int firstIndex, int[] stripLengths) {
        int total = checkLengths(stripLengths);
        if (firstIndex < 0 || firstIndex > 65536 - total) {
            throw new IllegalArgumentException();
        }
        attach(makeI(firstIndex, stripLengths));
    }

    public TriangleStripArray(int[] indices, int[] stripLengths) {
        if (indices == null) {
            throw new NullPointerException();
        }
        int total = checkLengths(stripLengths);
        if (indices.length < total) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < total; i++) {
            if (indices[i] < 0 || indices[i] > 65535) {
                throw new IllegalArgumentException();
            }
        }
        attach(makeI2(indices, stripLengths));
    }

    TriangleStripArray(int peer) {
        super(peer);
    }

    /** The sum of the strip lengths, each at least 3. */
    private static int checkLengths(int[] stripLengths) {
        if (stripLengths == null) {
            throw new NullPointerException();
        }
        if (stripLengths.length == 0) {
            throw new IllegalArgumentException();
        }
        int total = 0;
        for (int i = 0; i < stripLengths.length; i++) {
            if (stripLengths[i] < 3 || stripLengths[i] > 65536) {
                throw new IllegalArgumentException();
            }
            total += stripLengths[i];
            if (total > 65536) {
                throw new IllegalArgumentException();
            }
        }
        return total;
    }

    public int getIndexCount() {
        return NTVgetIndexCount();
    }

    public void getIndices(int[] indices) {
        if (indices == null) {
            throw new NullPointerException();
        }
        if (indices.length < getIndexCount()) {
            throw new IllegalArgumentException();
        }
        NTVgetIndices(indices);
    }

    static native int makeI(int firstIndex, int[] stripLengths);

    static native int makeI2(int[] indices, int[] stripLengths);

    private native void closeI();

    private native void finalize();
}
