package javax.microedition.location;

/** A named, described place, kept in a landmark store. */
public class Landmark {
    // Read and written by name by the landmark store's natives.
    private String name_;
    private String description_;
    private QualifiedCoordinates qualifiedCoordinates_;
    private AddressInfo addressInfo_;
    // Where the landmark lies in its store (-1: in none).
    LandmarkStore store;
    int index = -1;

    public Landmark(String name, String description, QualifiedCoordinates coordinates, AddressInfo addressInfo) {
        setName(name);
        description_ = description;
        setQualifiedCoordinates(coordinates);
        addressInfo_ = addressInfo;
    }

    /** An empty landmark for a store to read into. */
    Landmark() {
        name_ = "";
        qualifiedCoordinates_ = new QualifiedCoordinates(0, 0, Float.NaN, Float.NaN, Float.NaN);
        addressInfo_ = new AddressInfo();
    }

    public String getName() {
        return name_;
    }

    public String getDescription() {
        return description_;
    }

    public QualifiedCoordinates getQualifiedCoordinates() {
        return qualifiedCoordinates_;
    }

    public AddressInfo getAddressInfo() {
        return addressInfo_;
    }

    public void setName(String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        name_ = name;
    }

    public void setDescription(String description) {
        description_ = description;
    }

    public void setQualifiedCoordinates(QualifiedCoordinates coordinates) {
        // The platform keeps the object itself, not a copy.
        if (coordinates != null && !nativeGetOption_STORES_QC_AS_REF()) {
            coordinates = new QualifiedCoordinates(coordinates.getLatitude(), coordinates.getLongitude(),
                    coordinates.getAltitude(), coordinates.getHorizontalAccuracy(), coordinates.getVerticalAccuracy());
        }
        qualifiedCoordinates_ = coordinates;
    }

    public void setAddressInfo(AddressInfo addressInfo) {
        addressInfo_ = addressInfo;
    }

    public boolean equals(Object other) {
        return this == other;
    }

    public int hashCode() {
        return System.identityHashCode(this);
    }

    private static native boolean nativeGetOption_STORES_QC_AS_REF();
}
