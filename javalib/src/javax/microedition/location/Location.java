package javax.microedition.location;

/** One position as the provider delivered it, with its time stamp and method. */
public class Location {
    public static final int MTE_SATELLITE = 1;
    public static final int MTE_TIMEDIFFERENCE = 2;
    public static final int MTE_TIMEOFARRIVAL = 4;
    public static final int MTE_CELLID = 8;
    public static final int MTE_SHORTRANGE = 16;
    public static final int MTE_ANGLEOFARRIVAL = 32;
    public static final int MTY_TERMINALBASED = 65536;
    public static final int MTY_NETWORKBASED = 131072;
    public static final int MTA_ASSISTED = 262144;
    public static final int MTA_UNASSISTED = 524288;

    /** One extra-information entry of a record. */
    static final class ExtraInfo {
        String mimetype;
        String value;
    }

    // Written by name by the natives.
    private QualifiedCoordinates coordinates_;
    private AddressInfo addressInfo_;
    private boolean isValid_;
    private int locationMethod_;
    private long timestamp_;
    private float speed_ = Float.NaN;
    private float course_ = Float.NaN;
    private int numExtraInfo_;
    private ExtraInfo[] extraInfo_ = new ExtraInfo[0];

    protected Location() {
    }

    /** The record's contents, after which the record itself is released. */
    Location(int record) {
        coordinates_ = new QualifiedCoordinates(0, 0, Float.NaN, Float.NaN, Float.NaN);
        addressInfo_ = new AddressInfo();
        nativeGetLocationInfo(record, this);
        extraInfo_ = new ExtraInfo[numExtraInfo_ > 0 ? numExtraInfo_ : 0];
        for (int i = 0; i < extraInfo_.length; i++) {
            extraInfo_[i] = new ExtraInfo();
            nativeGetExtraInfo(record, i, extraInfo_[i]);
        }
        nativeReleaseLocationInfo(record);
    }

    /** An invalid location: no position could be had. */
    static Location invalid() {
        Location location = new Location();
        location.isValid_ = false;
        return location;
    }

    public boolean isValid() {
        return isValid_;
    }

    public long getTimestamp() {
        return timestamp_;
    }

    public QualifiedCoordinates getQualifiedCoordinates() {
        return coordinates_;
    }

    public float getSpeed() {
        return speed_;
    }

    public float getCourse() {
        return course_;
    }

    public int getLocationMethod() {
        return locationMethod_;
    }

    public AddressInfo getAddressInfo() {
        return addressInfo_;
    }

    public String getExtraInfo(String mimetype) {
        if (mimetype == null) {
            return null;
        }
        for (int i = 0; i < extraInfo_.length; i++) {
            if (mimetype.equals(extraInfo_[i].mimetype)) {
                return extraInfo_[i].value;
            }
        }
        return null;
    }

    private static native void nativeGetLocationInfo(int record, Location location);

    private static native void nativeGetExtraInfo(int record, int index, ExtraInfo info);

    private static native void nativeReleaseLocationInfo(int record);
}
