package javax.microedition.m3g;

/** A mesh deformed by the nodes of a skeleton group, each bone weighting a run of vertices. */
public class SkinnedMesh extends Mesh {
    public SkinnedMesh(VertexBuffer vertices, IndexBuffer submesh, Appearance appearance, Group skeleton) {
        this(vertices, single(submesh), new Appearance[] {appearance}, skeleton);
    }

    public SkinnedMesh(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances, Group skeleton) {
        checkParts(vertices, submeshes, appearances);
        if (skeleton == null) {
            throw new NullPointerException();
        }
        if (skeleton instanceof World || skeleton.getParent() != null) {
            throw new IllegalArgumentException();
        }
        attach(makeI(vertices, submeshes, appearances, skeleton));
    }

    SkinnedMesh(int peer) {
        super(peer);
    }

    public Group getSkeleton() {
        return (Group) wrap(NTVgetSkeleton());
    }

    public void addTransform(Node bone, int weight, int firstVertex, int numVertices) {
        checkBone(bone);
        if (weight <= 0 || numVertices <= 0) {
            throw new IllegalArgumentException();
        }
        if (firstVertex < 0 || firstVertex > 65536 - numVertices) {
            throw new IndexOutOfBoundsException();
        }
        NTVaddTransform(bone, weight, firstVertex, numVertices);
    }

    public void getBoneTransform(Node bone, Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        checkBone(bone);
        NTVgetBoneTransform(bone, transform);
    }

    public int getBoneVertices(Node bone, int[] indices, float[] weights) {
        checkBone(bone);
        int count = NTVgetBoneVertices(bone, null, null);
        if (indices != null && weights != null) {
            if (indices.length < count || weights.length < count) {
                throw new IllegalArgumentException();
            }
            NTVgetBoneVertices(bone, indices, weights);
        }
        return count;
    }

    /** A bone must be the skeleton or one of its descendants. */
    private void checkBone(Node bone) {
        if (bone == null) {
            throw new NullPointerException();
        }
        Group skeleton = getSkeleton();
        for (Node n = bone; n != null; n = n.getParent()) {
            if (n == skeleton) {
                return;
            }
        }
        throw new IllegalArgumentException();
    }

    static native int makeI(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances, Group skeleton);

    private native void closeI();

    private native void finalize();

    native int NTVgetSkeleton();

    native void NTVaddTransform(Node bone, int weight, int firstVertex, int vertexCount);

    native void NTVgetBoneTransform(Node bone, Transform transform);

    native int NTVgetBoneVertices(Node bone, int[] indices, float[] weights);
}
