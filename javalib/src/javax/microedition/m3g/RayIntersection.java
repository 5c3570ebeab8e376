package javax.microedition.m3g;

/** What a pick found: the node, the ray, the distance, the submesh and the surface. */
public class RayIntersection {
    private static final int TEXTURE_UNITS = 2;
    int p;

    public RayIntersection() {
        p = makeI();
        if (p == 0) {
            throw new OutOfMemoryError();
        }
    }

    public Node getIntersected() {
        return (Node) Object3D.wrap(NTVgetIntersected());
    }

    public void getRay(float[] ray) {
        Transformable.checkLength(ray, 6);
        NTVgetRay(ray);
    }

    public float getDistance() {
        return NTVgetDistance();
    }

    public int getSubmeshIndex() {
        return NTVgetSubmeshIndex();
    }

    private static void checkUnit(int index) {
        if (index < 0 || index >= TEXTURE_UNITS) {
            throw new IndexOutOfBoundsException();
        }
    }

    public float getTextureS(int index) {
        checkUnit(index);
        return NTVgetTextureS(index);
    }

    public float getTextureT(int index) {
        checkUnit(index);
        return NTVgetTextureT(index);
    }

    public float getNormalX() {
        return NTVgetNormalX();
    }

    public float getNormalY() {
        return NTVgetNormalY();
    }

    public float getNormalZ() {
        return NTVgetNormalZ();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native int NTVgetIntersected();

    native void NTVgetRay(float[] ray);

    native float NTVgetDistance();

    native int NTVgetSubmeshIndex();

    native float NTVgetTextureS(int unit);

    native float NTVgetTextureT(int unit);

    native float NTVgetNormalX();

    native float NTVgetNormalY();

    native float NTVgetNormalZ();
}
