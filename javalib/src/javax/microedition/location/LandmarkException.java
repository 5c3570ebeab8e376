package javax.microedition.location;

/** A landmark store operation that the store cannot do. */
public class LandmarkException extends Exception {
    public LandmarkException() {
    }

    public LandmarkException(String s) {
        super(s);
    }
}
