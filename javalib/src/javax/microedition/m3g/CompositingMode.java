package javax.microedition.m3g;

/** Per-pixel compositing: blending, alpha test, depth offset and the write and test switches. */
public class CompositingMode extends Object3D {
    public static final int ALPHA = 64;
    public static final int ALPHA_ADD = 65;
    public static final int MODULATE = 66;
    public static final int MODULATE_X2 = 67;
    public static final int REPLACE = 68;

    public CompositingMode() {
        attach(makeI());
    }

    CompositingMode(int peer) {
        super(peer);
    }

    public void setBlending(int mode) {
        if (mode < ALPHA || mode > REPLACE) {
            throw new IllegalArgumentException();
        }
        NTVsetBlending(mode);
    }

    public int getBlending() {
        return NTVgetBlending();
    }

    public void setAlphaThreshold(float threshold) {
        if (!(threshold >= 0 && threshold <= 1)) {
            throw new IllegalArgumentException();
        }
        NTVsetAlphaThreshold(threshold);
    }

    public float getAlphaThreshold() {
        return NTVgetAlphaThreshold();
    }

    public void setAlphaWriteEnable(boolean enable) {
        NTVsetAlphaWriteEnable(enable);
    }

    public boolean isAlphaWriteEnabled() {
        return NTVisAlphaWriteEnabled();
    }

    public void setColorWriteEnable(boolean enable) {
        NTVsetColorWriteEnable(enable);
    }

    public boolean isColorWriteEnabled() {
        return NTVisColorWriteEnabled();
    }

    public void setDepthWriteEnable(boolean enable) {
        NTVsetDepthWriteEnable(enable);
    }

    public boolean isDepthWriteEnabled() {
        return NTVisDepthWriteEnabled();
    }

    public void setDepthTestEnable(boolean enable) {
        NTVsetDepthTestEnable(enable);
    }

    public boolean isDepthTestEnabled() {
        return NTVisDepthTestEnabled();
    }

    public void setDepthOffset(float factor, float units) {
        NTVsetDepthOffset(factor, units);
    }

    public float getDepthOffsetFactor() {
        return NTVgetDepthOffsetFactor();
    }

    public float getDepthOffsetUnits() {
        return NTVgetDepthOffsetUnits();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetBlending(int mode);

    native int NTVgetBlending();

    native void NTVsetAlphaThreshold(float threshold);

    native float NTVgetAlphaThreshold();

    native void NTVsetAlphaWriteEnable(boolean enable);

    native boolean NTVisAlphaWriteEnabled();

    native void NTVsetColorWriteEnable(boolean enable);

    native boolean NTVisColorWriteEnabled();

    native void NTVsetDepthWriteEnable(boolean enable);

    native boolean NTVisDepthWriteEnabled();

    native void NTVsetDepthTestEnable(boolean enable);

    native boolean NTVisDepthTestEnabled();

    native void NTVsetDepthOffset(float factor, float units);

    native float NTVgetDepthOffsetFactor();

    native float NTVgetDepthOffsetUnits();
}
