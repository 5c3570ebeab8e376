package javax.microedition.location;

/** The terminal's compass azimuth, pitch and roll, as the orientation dialog gives them. */
public class Orientation {
    // Written by name by the native.
    private boolean isMagnetic_;
    private float azimuth_;
    private float pitch_;
    private float roll_;

    public Orientation(float azimuth, boolean isMagnetic, float pitch, float roll) {
        azimuth_ = azimuth;
        isMagnetic_ = isMagnetic;
        pitch_ = pitch;
        roll_ = roll;
    }

    public float getCompassAzimuth() {
        return azimuth_;
    }

    public boolean isOrientationMagnetic() {
        return isMagnetic_;
    }

    public float getPitch() {
        return pitch_;
    }

    public float getRoll() {
        return roll_;
    }

    /** Throws LocationException when the handset has no compass or no answer came. */
    public static Orientation getOrientation() throws LocationException {
        Orientation orientation = new Orientation(0, false, 0, 0);
        if (nativeGetOrientation(orientation) != 0) {
            throw new LocationException("orientation not available");
        }
        return orientation;
    }

    private static native int nativeGetOrientation(Orientation orientation);
}
