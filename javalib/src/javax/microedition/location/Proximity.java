package javax.microedition.location;

/** One proximity registration: a listener told once when a position comes within the radius. */
final class Proximity {
    // Read by name by the natives.
    private Coordinates coordinates_;
    private float proximityRadius_;
    private int handle_;
    final ProximityListener listener;

    Proximity(ProximityListener listener, Coordinates coordinates, float radius) {
        this.listener = listener;
        coordinates_ = coordinates;
        proximityRadius_ = radius;
        // The platform has no monitoring of its own (-1): the registrations are checked here
        // against every position the provider delivers.
        handle_ = nativeAddProximity(this);
    }

    Coordinates coordinates() {
        return coordinates_;
    }

    boolean contains(Location location) {
        if (location == null || !location.isValid() || location.getQualifiedCoordinates() == null) {
            return false;
        }
        return location.getQualifiedCoordinates().distance(coordinates_) <= proximityRadius_;
    }

    void remove() {
        if (handle_ != 0 && handle_ != -1) {
            nativeRemoveProximity(handle_);
        }
        handle_ = -1;
    }

    protected native void finalize();

    private static native int nativeAddProximity(Proximity proximity);

    private static native void nativeRemoveProximity(int handle);
}
