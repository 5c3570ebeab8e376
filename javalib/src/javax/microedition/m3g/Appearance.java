package javax.microedition.m3g;

/** The rendering attributes of a submesh or sprite: layer and linked state objects. */
public class Appearance extends Object3D {
    public Appearance() {
        attach(makeI());
    }

    Appearance(int peer) {
        super(peer);
    }

    public void setLayer(int layer) {
        if (layer < -63 || layer > 63) {
            throw new IllegalArgumentException();
        }
        NTVsetLayer(layer);
    }

    public int getLayer() {
        return NTVgetLayer();
    }

    public void setFog(Fog fog) {
        NTVsetFog(fog);
    }

    public Fog getFog() {
        return (Fog) wrap(NTVgetFog());
    }

    public void setPolygonMode(PolygonMode polygonMode) {
        NTVsetPolygonMode(polygonMode);
    }

    public PolygonMode getPolygonMode() {
        return (PolygonMode) wrap(NTVgetPolygonMode());
    }

    public void setCompositingMode(CompositingMode compositingMode) {
        NTVsetCompositingMode(compositingMode);
    }

    public CompositingMode getCompositingMode() {
        return (CompositingMode) wrap(NTVgetCompositingMode());
    }

    public void setTexture(int index, Texture2D texture) {
        checkUnit(index);
        NTVsetTexture(index, texture);
    }

    public Texture2D getTexture(int index) {
        checkUnit(index);
        return (Texture2D) wrap(NTVgetTexture(index));
    }

    public void setMaterial(Material material) {
        NTVsetMaterial(material);
    }

    public Material getMaterial() {
        return (Material) wrap(NTVgetMaterial());
    }

    private static void checkUnit(int index) {
        if (index < 0 || index >= Graphics3DLimits.TEXTURE_UNITS) {
            throw new IndexOutOfBoundsException();
        }
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetLayer(int layer);

    native int NTVgetLayer();

    native void NTVsetFog(Fog fog);

    native int NTVgetFog();

    native void NTVsetPolygonMode(PolygonMode polygonMode);

    native int NTVgetPolygonMode();

    native void NTVsetCompositingMode(CompositingMode compositingMode);

    native int NTVgetCompositingMode();

    native void NTVsetTexture(int unit, Texture2D texture);

    native int NTVgetTexture(int unit);

    native void NTVsetMaterial(Material material);

    native int NTVgetMaterial();
}
