package javax.microedition.m3g;

/** The primitives of a submesh, as indices into a vertex buffer. */
public abstract class IndexBuffer extends Object3D {
    IndexBuffer() {
    }

    IndexBuffer(int peer) {
        super(peer);
    }

    public abstract int getIndexCount();

    public abstract void getIndices(int[] indices);

    native int NTVgetIndexCount();

    native void NTVgetIndices(int[] indices);
}
