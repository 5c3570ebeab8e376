package javax.microedition.location;

/** Told once when the terminal comes within the radius of registered coordinates. */
public interface ProximityListener {
    void monitoringStateChanged(boolean isMonitoringActive);

    void proximityEvent(Coordinates coordinates, Location location);
}
