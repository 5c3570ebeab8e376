package javax.microedition.location;

/** What an application asks of a provider; the emulated handset's one provider serves all. */
public class Criteria {
    public static final int NO_REQUIREMENT = 0;
    public static final int POWER_USAGE_LOW = 1;
    public static final int POWER_USAGE_MEDIUM = 2;
    public static final int POWER_USAGE_HIGH = 3;

    // Read by name by the provider's natives.
    private int horizontalAccuracy_ = NO_REQUIREMENT;
    private int verticalAccuracy_ = NO_REQUIREMENT;
    private int preferredResponseTime_ = NO_REQUIREMENT;
    private int preferredPowerConsumption_ = NO_REQUIREMENT;
    private boolean costAllowed_ = true;
    private boolean speedAndCourseRequired_;
    private boolean altitudeRequired_;
    private boolean addressInfoRequired_;

    public Criteria() {
    }

    public int getPreferredPowerConsumption() {
        return preferredPowerConsumption_;
    }

    public boolean isAllowedToCost() {
        return costAllowed_;
    }

    public int getVerticalAccuracy() {
        return verticalAccuracy_;
    }

    public int getHorizontalAccuracy() {
        return horizontalAccuracy_;
    }

    public int getPreferredResponseTime() {
        return preferredResponseTime_;
    }

    public boolean isSpeedAndCourseRequired() {
        return speedAndCourseRequired_;
    }

    public boolean isAltitudeRequired() {
        return altitudeRequired_;
    }

    public boolean isAddressInfoRequired() {
        return addressInfoRequired_;
    }

    public void setHorizontalAccuracy(int accuracy) {
        horizontalAccuracy_ = accuracy;
    }

    public void setVerticalAccuracy(int accuracy) {
        verticalAccuracy_ = accuracy;
    }

    public void setPreferredResponseTime(int time) {
        preferredResponseTime_ = time;
    }

    public void setPreferredPowerConsumption(int level) {
        preferredPowerConsumption_ = level;
    }

    public void setCostAllowed(boolean costAllowed) {
        costAllowed_ = costAllowed;
    }

    public void setSpeedAndCourseRequired(boolean speedAndCourseRequired) {
        speedAndCourseRequired_ = speedAndCourseRequired;
    }

    public void setAltitudeRequired(boolean altitudeRequired) {
        altitudeRequired_ = altitudeRequired;
    }

    public void setAddressInfoRequired(boolean addressInfoRequired) {
        addressInfoRequired_ = addressInfoRequired;
    }
}
