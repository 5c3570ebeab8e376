package javax.microedition.m3g;

/** Polygon-level state: culling, winding, shading and the lighting and correction switches. */
public class PolygonMode extends Object3D {
    public static final int CULL_BACK = 160;
    public static final int CULL_FRONT = 161;
    public static final int CULL_NONE = 162;
    public static final int SHADE_FLAT = 164;
    public static final int SHADE_SMOOTH = 165;
    public static final int WINDING_CCW = 168;
    public static final int WINDING_CW = 169;

    public PolygonMode() {
        attach(makeI());
    }

    PolygonMode(int peer) {
        super(peer);
    }

    public void setCulling(int mode) {
        if (mode < CULL_BACK || mode > CULL_NONE) {
            throw new IllegalArgumentException();
        }
        NTVsetCulling(mode);
    }

    public int getCulling() {
        return NTVgetCulling();
    }

    public void setWinding(int mode) {
        if (mode != WINDING_CCW && mode != WINDING_CW) {
            throw new IllegalArgumentException();
        }
        NTVsetWinding(mode);
    }

    public int getWinding() {
        return NTVgetWinding();
    }

    public void setShading(int mode) {
        if (mode != SHADE_FLAT && mode != SHADE_SMOOTH) {
            throw new IllegalArgumentException();
        }
        NTVsetShading(mode);
    }

    public int getShading() {
        return NTVgetShading();
    }

    public void setTwoSidedLightingEnable(boolean enable) {
        NTVsetTwoSidedLightingEnable(enable);
    }

    public boolean isTwoSidedLightingEnabled() {
        return NTVisTwoSidedLightingEnabled();
    }

    public void setLocalCameraLightingEnable(boolean enable) {
        NTVsetLocalCameraLightingEnable(enable);
    }

    public boolean isLocalCameraLightingEnabled() {
        return NTVisLocalCameraLightingEnabled();
    }

    public void setPerspectiveCorrectionEnable(boolean enable) {
        NTVsetPerspectiveCorrectionEnable(enable);
    }

    public boolean isPerspectiveCorrectionEnabled() {
        return NTVisPerspectiveCorrectionEnabled();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetCulling(int mode);

    native int NTVgetCulling();

    native void NTVsetWinding(int mode);

    native int NTVgetWinding();

    native void NTVsetShading(int mode);

    native int NTVgetShading();

    native void NTVsetTwoSidedLightingEnable(boolean enable);

    native boolean NTVisTwoSidedLightingEnabled();

    native void NTVsetLocalCameraLightingEnable(boolean enable);

    native boolean NTVisLocalCameraLightingEnabled();

    native void NTVsetPerspectiveCorrectionEnable(boolean enable);

    native boolean NTVisPerspectiveCorrectionEnabled();
}
