package javax.microedition.m3g;

/** An ambient, directional, omnidirectional or spot light. */
public class Light extends Node {
    public static final int AMBIENT = 128;
    public static final int DIRECTIONAL = 129;
    public static final int OMNI = 130;
    public static final int SPOT = 131;

    public Light() {
        attach(makeI());
    }

    Light(int peer) {
        super(peer);
    }

    public void setMode(int mode) {
        if (mode < AMBIENT || mode > SPOT) {
            throw new IllegalArgumentException();
        }
        NTVsetMode(mode);
    }

    public int getMode() {
        return NTVgetMode();
    }

    public void setIntensity(float intensity) {
        NTVsetIntensity(intensity);
    }

    public float getIntensity() {
        return NTVgetIntensity();
    }

    public void setColor(int rgb) {
        NTVsetColor(rgb);
    }

    public int getColor() {
        return NTVgetColor();
    }

    public void setSpotAngle(float angle) {
        if (angle < 0 || angle > 90) {
            throw new IllegalArgumentException();
        }
        NTVsetSpotAngle(angle);
    }

    public float getSpotAngle() {
        return NTVgetSpotAngle();
    }

    public void setSpotExponent(float exponent) {
        if (exponent < 0 || exponent > 128) {
            throw new IllegalArgumentException();
        }
        NTVsetSpotExponent(exponent);
    }

    public float getSpotExponent() {
        return NTVgetSpotExponent();
    }

    public void setAttenuation(float constant, float linear, float quadratic) {
        if (constant < 0 || linear < 0 || quadratic < 0 || (constant == 0 && linear == 0 && quadratic == 0)) {
            throw new IllegalArgumentException();
        }
        NTVsetAttenuation(constant, linear, quadratic);
    }

    public float getConstantAttenuation() {
        return NTVgetConstantAttenuation();
    }

    public float getLinearAttenuation() {
        return NTVgetLinearAttenuation();
    }

    public float getQuadraticAttenuation() {
        return NTVgetQuadraticAttenuation();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetMode(int mode);

    native int NTVgetMode();

    native void NTVsetIntensity(float intensity);

    native float NTVgetIntensity();

    native void NTVsetColor(int rgb);

    native int NTVgetColor();

    native void NTVsetSpotAngle(float angle);

    native float NTVgetSpotAngle();

    native void NTVsetSpotExponent(float exponent);

    native float NTVgetSpotExponent();

    native void NTVsetAttenuation(float constant, float linear, float quadratic);

    native float NTVgetConstantAttenuation();

    native float NTVgetLinearAttenuation();

    native float NTVgetQuadraticAttenuation();
}
