package javax.microedition.m3g;

/** Linear or exponential fog of one colour. */
public class Fog extends Object3D {
    public static final int EXPONENTIAL = 80;
    public static final int LINEAR = 81;

    public Fog() {
        attach(makeI());
    }

    Fog(int peer) {
        super(peer);
    }

    public void setMode(int mode) {
        if (mode != EXPONENTIAL && mode != LINEAR) {
            throw new IllegalArgumentException();
        }
        NTVsetMode(mode);
    }

    public int getMode() {
        return NTVgetMode();
    }

    public void setLinear(float near, float far) {
        NTVsetLinear(near, far);
    }

    public float getNearDistance() {
        return NTVgetNearDistance();
    }

    public float getFarDistance() {
        return NTVgetFarDistance();
    }

    public void setDensity(float density) {
        if (!(density >= 0)) {
            throw new IllegalArgumentException();
        }
        NTVsetDensity(density);
    }

    public float getDensity() {
        return NTVgetDensity();
    }

    public void setColor(int rgb) {
        NTVsetColor(rgb);
    }

    public int getColor() {
        return NTVgetColor();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetMode(int mode);

    native int NTVgetMode();

    native void NTVsetLinear(float near, float far);

    native float NTVgetNearDistance();

    native float NTVgetFarDistance();

    native void NTVsetDensity(float density);

    native float NTVgetDensity();

    native void NTVsetColor(int rgb);

    native int NTVgetColor();
}
