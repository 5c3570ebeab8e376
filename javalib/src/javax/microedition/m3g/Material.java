package javax.microedition.m3g;

/** Lighting material: four colours, shininess and vertex colour tracking. */
public class Material extends Object3D {
    public static final int AMBIENT = 1024;
    public static final int DIFFUSE = 2048;
    public static final int EMISSIVE = 4096;
    public static final int SPECULAR = 8192;

    public Material() {
        attach(makeI());
    }

    Material(int peer) {
        super(peer);
    }

    public void setColor(int target, int argb) {
        if (target == 0 || (target & ~(AMBIENT | DIFFUSE | EMISSIVE | SPECULAR)) != 0) {
            throw new IllegalArgumentException();
        }
        NTVsetColor(target, argb);
    }

    public int getColor(int target) {
        if (target != AMBIENT && target != DIFFUSE && target != EMISSIVE && target != SPECULAR) {
            throw new IllegalArgumentException();
        }
        return NTVgetColor(target);
    }

    public void setShininess(float shininess) {
        if (!(shininess >= 0 && shininess <= 128)) {
            throw new IllegalArgumentException();
        }
        NTVsetShininess(shininess);
    }

    public float getShininess() {
        return NTVgetShininess();
    }

    public void setVertexColorTrackingEnable(boolean enable) {
        NTVsetVertexColorTrackingEnable(enable);
    }

    public boolean isVertexColorTrackingEnabled() {
        return NTVisVertexColorTrackingEnabled();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetColor(int target, int argb);

    native int NTVgetColor(int target);

    native void NTVsetShininess(float shininess);

    native float NTVgetShininess();

    native void NTVsetVertexColorTrackingEnable(boolean enable);

    native boolean NTVisVertexColorTrackingEnabled();
}
