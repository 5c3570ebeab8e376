package javax.microedition.m3g;

/** A node drawn from a vertex buffer and submeshes, each with an index buffer and an appearance. */
public class Mesh extends Node {
    public Mesh(VertexBuffer vertices, IndexBuffer submesh, Appearance appearance) {
        this(vertices, single(submesh), new Appearance[] {appearance});
    }

    public Mesh(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances) {
        checkParts(vertices, submeshes, appearances);
        attach(makeI(vertices, submeshes, appearances));
    }

    Mesh(int peer) {
        super(peer);
    }

    /** For the mesh kinds that make their own engine object. */
    Mesh() {
    }

    static IndexBuffer[] single(IndexBuffer submesh) {
        if (submesh == null) {
            throw new NullPointerException();
        }
        return new IndexBuffer[] {submesh};
    }

    static void checkParts(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances) {
        if (vertices == null || submeshes == null) {
            throw new NullPointerException();
        }
        if (submeshes.length == 0 || (appearances != null && appearances.length < submeshes.length)) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < submeshes.length; i++) {
            if (submeshes[i] == null) {
                throw new NullPointerException();
            }
        }
    }

    public void setAppearance(int index, Appearance appearance) {
        checkIndex(index);
        NTVsetAppearance(index, appearance);
    }

    public Appearance getAppearance(int index) {
        checkIndex(index);
        return (Appearance) wrap(NTVgetAppearance(index));
    }

    public IndexBuffer getIndexBuffer(int index) {
        checkIndex(index);
        return (IndexBuffer) wrap(NTVgetIndexBuffer(index));
    }

    public VertexBuffer getVertexBuffer() {
        return (VertexBuffer) wrap(NTVgetVertexBuffer());
    }

    public int getSubmeshCount() {
        return NTVgetSubmeshCount();
    }

    private void checkIndex(int index) {
        if (index < 0 || index >= getSubmeshCount()) {
            throw new IndexOutOfBoundsException();
        }
    }

    static native int makeI(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances);

    private native void closeI();

    private native void finalize();

    native void NTVsetAppearance(int index, Appearance appearance);

    native int NTVgetAppearance(int index);

    native int NTVgetIndexBuffer(int index);

    native int NTVgetVertexBuffer();

    native int NTVgetSubmeshCount();
}
