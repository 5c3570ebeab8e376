package javax.microedition.location;

/** The textual address of a position or a landmark, field by field. */
public class AddressInfo {
    public static final int EXTENSION = 1;
    public static final int STREET = 2;
    public static final int POSTAL_CODE = 3;
    public static final int CITY = 4;
    public static final int COUNTY = 5;
    public static final int STATE = 6;
    public static final int COUNTRY = 7;
    public static final int COUNTRY_CODE = 8;
    public static final int DISTRICT = 9;
    public static final int BUILDING_NAME = 10;
    public static final int BUILDING_FLOOR = 11;
    public static final int BUILDING_ROOM = 12;
    public static final int BUILDING_ZONE = 13;
    public static final int CROSSING1 = 14;
    public static final int CROSSING2 = 15;
    public static final int URL = 16;
    public static final int PHONE_NUMBER = 17;

    // Read and written by name by the natives, in the order of the field numbers.
    private String extension_;
    private String street_;
    private String postal_code_;
    private String city_;
    private String county_;
    private String state_;
    private String country_;
    private String country_code_;
    private String district_;
    private String building_name_;
    private String building_floor_;
    private String building_room_;
    private String building_zone_;
    private String crossing1_;
    private String crossing2_;
    private String url_;
    private String phone_number_;

    public AddressInfo() {
    }

    public String getField(int field) {
        switch (field) {
            case EXTENSION: return extension_;
            case STREET: return street_;
            case POSTAL_CODE: return postal_code_;
            case CITY: return city_;
            case COUNTY: return county_;
            case STATE: return state_;
            case COUNTRY: return country_;
            case COUNTRY_CODE: return country_code_;
            case DISTRICT: return district_;
            case BUILDING_NAME: return building_name_;
            case BUILDING_FLOOR: return building_floor_;
            case BUILDING_ROOM: return building_room_;
            case BUILDING_ZONE: return building_zone_;
            case CROSSING1: return crossing1_;
            case CROSSING2: return crossing2_;
            case URL: return url_;
            case PHONE_NUMBER: return phone_number_;
            default: throw new IllegalArgumentException("unknown address field");
        }
    }

    public void setField(int field, String value) {
        switch (field) {
            case EXTENSION: extension_ = value; break;
            case STREET: street_ = value; break;
            case POSTAL_CODE: postal_code_ = value; break;
            case CITY: city_ = value; break;
            case COUNTY: county_ = value; break;
            case STATE: state_ = value; break;
            case COUNTRY: country_ = value; break;
            case COUNTRY_CODE: country_code_ = value; break;
            case DISTRICT: district_ = value; break;
            case BUILDING_NAME: building_name_ = value; break;
            case BUILDING_FLOOR: building_floor_ = value; break;
            case BUILDING_ROOM: building_room_ = value; break;
            case BUILDING_ZONE: building_zone_ = value; break;
            case CROSSING1: crossing1_ = value; break;
            case CROSSING2: crossing2_ = value; break;
            case URL: url_ = value; break;
            case PHONE_NUMBER: phone_number_ = value; break;
            default: throw new IllegalArgumentException("unknown address field");
        }
    }
}
