package javax.microedition.m3g;

/** A mesh whose vertices blend a base buffer with weighted morph targets. */
public class MorphingMesh extends Mesh {
    public MorphingMesh(VertexBuffer base, VertexBuffer[] targets, IndexBuffer submesh, Appearance appearance) {
        this(base, targets, single(submesh), new Appearance[] {appearance});
    }

    public MorphingMesh(VertexBuffer base, VertexBuffer[] targets, IndexBuffer[] submeshes, Appearance[] appearances) {
        checkParts(base, submeshes, appearances);
        if (targets == null) {
            throw new NullPointerException();
        }
        if (targets.length == 0) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < targets.length; i++) {
            if (targets[i] == null) {
                throw new NullPointerException();
            }
        }
        attach(makeI(base, targets, submeshes, appearances));
    }

    MorphingMesh(int peer) {
        super(peer);
    }

    public VertexBuffer getMorphTarget(int index) {
        if (index < 0 || index >= getMorphTargetCount()) {
            throw new IndexOutOfBoundsException();
        }
        return (VertexBuffer) wrap(NTVgetMorphTarget(index));
    }

    public int getMorphTargetCount() {
        return NTVgetMorphTargetCount();
    }

    public void setWeights(float[] weights) {
        checkWeights(weights);
        NTVsetWeights(weights);
    }

    public void getWeights(float[] weights) {
        checkWeights(weights);
        NTVgetWeights(weights);
    }

    private void checkWeights(float[] weights) {
        if (weights == null) {
            throw new NullPointerException();
        }
        if (weights.length < getMorphTargetCount()) {
            throw new IllegalArgumentException();
        }
    }

    static native int makeI(VertexBuffer base, VertexBuffer[] targets, IndexBuffer[] submeshes,
            Appearance[] appearances);

    private native void closeI();

    private native void finalize();

    native int NTVgetMorphTarget(int index);

    native int NTVgetMorphTargetCount();

    native void NTVsetWeights(float[] weights);

    native void NTVgetWeights(float[] weights);
}
