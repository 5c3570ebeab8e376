package javax.microedition.location;

/** Receives the periodic positions of a provider and its state changes. */
public interface LocationListener {
    void locationUpdated(LocationProvider provider, Location location);

    void providerStateChanged(LocationProvider provider, int newState);
}
