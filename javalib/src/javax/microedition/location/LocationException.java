package javax.microedition.location;

/** A position could not be had, or no provider is in service. */
public class LocationException extends Exception {
    public LocationException() {
    }

    public LocationException(String s) {
        super(s);
    }
}
