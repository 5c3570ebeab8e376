package javax.microedition.location;

import java.util.Vector;

/**
 * The source of positions. The emulated handset has one provider, whose positions come from
 * the emulator's position dialog or from the project's location file.
 */
public abstract class LocationProvider {
    public static final int AVAILABLE = 1;
    public static final int TEMPORARILY_UNAVAILABLE = 2;
    public static final int OUT_OF_SERVICE = 3;

    private static final Vector proximities = new Vector();

    protected LocationProvider() {
    }

    public static LocationProvider getInstance(Criteria criteria) throws LocationException {
        return LocationProvider_impl.open(criteria);
    }

    public abstract Location getLocation(int timeout) throws LocationException, InterruptedException;

    public abstract void setLocationListener(LocationListener listener, int interval, int timeout, int maxAge);

    public abstract int getState();

    public abstract void reset();

    /** The last position delivered to any application of this run; null before the first. */
    public static Location getLastKnownLocation() {
        int record = nativeGetLastKnownLocation();
        if (record == 0) {
            return null;
        }
        Location location = new Location(record);
        return location.getQualifiedCoordinates() == null ? null : location;
    }

    public static void addProximityListener(ProximityListener listener, Coordinates coordinates, float proximityRadius)
            throws LocationException {
        if (listener == null || coordinates == null) {
            throw new NullPointerException();
        }
        if (!(proximityRadius > 0) || Float.isNaN(proximityRadius)) {
            throw new IllegalArgumentException("radius must be above 0");
        }
        Proximity proximity = new Proximity(listener, coordinates, proximityRadius);
        synchronized (proximities) {
            proximities.addElement(proximity);
        }
    }

    public static void removeProximityListener(ProximityListener listener) {
        if (listener == null) {
            throw new NullPointerException();
        }
        synchronized (proximities) {
            for (int i = proximities.size() - 1; i >= 0; i--) {
                Proximity proximity = (Proximity) proximities.elementAt(i);
                if (proximity.listener == listener) {
                    proximity.remove();
                    proximities.removeElementAt(i);
                }
            }
        }
    }

    /** Tells, and forgets, every registration whose radius the position lies within. */
    static void checkProximity(Location location) {
        Vector reached = new Vector();
        synchronized (proximities) {
            for (int i = proximities.size() - 1; i >= 0; i--) {
                Proximity proximity = (Proximity) proximities.elementAt(i);
                if (proximity.contains(location)) {
                    proximity.remove();
                    proximities.removeElementAt(i);
                    reached.insertElementAt(proximity, 0);
                }
            }
        }
        for (int i = 0; i < reached.size(); i++) {
            Proximity proximity = (Proximity) reached.elementAt(i);
            proximity.listener.proximityEvent(proximity.coordinates(), location);
        }
    }

    private static native int nativeGetLastKnownLocation();
}
