package javax.microedition.location;

/** Coordinates with their horizontal and vertical accuracy in metres (NaN: unknown). */
public class QualifiedCoordinates extends Coordinates {
    // Read and written by name by the natives.
    private float horizontalAccuracy_;
    private float verticalAccuracy_;

    public QualifiedCoordinates(double latitude, double longitude, float altitude, float horizontalAccuracy,
            float verticalAccuracy) {
        super(latitude, longitude, altitude);
        setHorizontalAccuracy(horizontalAccuracy);
        setVerticalAccuracy(verticalAccuracy);
    }

    public float getHorizontalAccuracy() {
        return horizontalAccuracy_;
    }

    public float getVerticalAccuracy() {
        return verticalAccuracy_;
    }

    public void setHorizontalAccuracy(float horizontalAccuracy) {
        if (horizontalAccuracy < 0) {
            throw new IllegalArgumentException("negative accuracy");
        }
        horizontalAccuracy_ = horizontalAccuracy;
    }

    public void setVerticalAccuracy(float verticalAccuracy) {
        if (verticalAccuracy < 0) {
            throw new IllegalArgumentException("negative accuracy");
        }
        verticalAccuracy_ = verticalAccuracy;
    }
}
