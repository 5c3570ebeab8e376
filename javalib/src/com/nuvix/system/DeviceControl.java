package com.nuvix.system;

/**
 * The handset's live state as an application sees it (battery, field intensity, keys held,
 * vibrator, backlight, fold, speaker, memory card, new-arrival marks), its vibrator and
 * backlight switches and the per-key repeat switches, its position, the texts of the
 * current call, mail and alarm, the wake-up parameters, the own number and IMEI, the
 * transmission rate and the screen style. Kinds and key indexes the handset does not have
 * answer 0 or false.
 */
public final class DeviceControl {
    public static final int BATTERY = 1;
    public static final int FIELD_INTENSITY = 2;
    public static final int KEY_STATE = 3;
    public static final int VIBRATION = 4;
    public static final int BACKLIGHT = 5;
    public static final int FOLD = 7;
    public static final int SPEAKER = 9;
    public static final int EXTRA_KEY_STATE = 10;

    private static final int FIRST_KIND = 1;
    private static final int LAST_KIND = 10;
    // Platform key indexes: the keypad's slots and the extra keys after them.
    private static final int LAST_KEY_SLOT = 26;
    private static final int FIRST_EXTRA_KEY = 256;
    private static final int LAST_EXTRA_KEY = 257;

    private static DeviceControl defaultControl;

    private DeviceControl() {
    }

    /** The screen styles of getStyle. */
    public static final int STYLE_NORMAL = 0;
    public static final int STYLE_TURNED = 1;

    public static synchronized DeviceControl getDefaultDeviceControl() {
        if (defaultControl == null) {
            nativeDeviceControlInitialize();
            defaultControl = new DeviceControl();
        }
        return defaultControl;
    }

    /** Whether an incoming call, mail or alarm interrupts the application now. */
    public boolean isInterrupted() {
        return nativeDeviceControlInitialize();
    }

    /** The state of one kind; 0 for a kind the handset does not report. */
    public int getDeviceState(int kind) {
        if (kind < FIRST_KIND || kind > LAST_KIND) {
            return 0;
        }
        return nativeGetDeviceState(kind);
    }

    /** Switches the vibrator (until switched off) or the backlight; false for other kinds. */
    public boolean setDeviceActive(int kind, boolean on) {
        if (kind != VIBRATION && kind != BACKLIGHT) {
            return false;
        }
        return nativeSetDeviceActive(kind, on);
    }

    /**
     * Whether a key repeats while held. key is a platform key index or a negative key code
     * as Canvas gives it; false when the key is unknown or the application may not choose.
     */
    public boolean setKeyRepeatState(int key, boolean on) {
        return isKeyOrCode(key) && nativeSetKeyRepeatState(key, on);
    }

    public boolean getKeyRepeatState(int key) {
        return isKeyOrCode(key) && nativeGetKeyRepeatState(key);
    }

    /**
     * The position's latitude and longitude (in hundredths of a second of arc, so within
     * +-32,400,000 and +-64,800,000); IllegalStateException when the one kept is outside.
     */
    public int getLatitude() {
        return nativeGetLatitude();
    }

    public int getLongitude() {
        return nativeGetLongitude();
    }

    /** The memory card: 0 none (or no card slot), 1 present, 2 and 3 present but unusable. */
    public int getMemoryCardState() {
        return nativeGetMemoryCardState();
    }

    /** The new-arrival marks: bit 0 a call, bit 1 a mail. */
    public int getNewArrivalState() {
        return nativeGetNewArrivalState();
    }

    /** The caller of the current call as {name, number}; an entry is null when unknown. */
    public synchronized String[] getCallingInfo() {
        if (nativeGetCallingInfo() != 0) {
            return new String[2];
        }
        return new String[] {getCallingName(), getCallingNumber()};
    }

    /**
     * The mail of a mail-arrival event (its value) as {name, address}, with its type in
     * getMailType; null once fetched or for a value no event had.
     */
    public synchronized String[] getMailInfo(int id) {
        if (nativeGetSMSInfo(id) != 0) {
            return null;
        }
        mailType = getSMSType();
        return new String[] {getSMSName(), getSMSAddress()};
    }

    /** The type of the mail getMailInfo fetched last. */
    public synchronized int getMailType() {
        return mailType;
    }

    private int mailType;

    /** The text of a schedule-alarm event (its value); null once fetched. */
    public synchronized String getScheduledAlarm(int id) {
        return nativeGetScheduledAlarmInfo(id) == 0 ? getSchedule() : null;
    }

    /**
     * Asks for a new position; it arrives later as platform event 350. false when the
     * request was not taken.
     */
    public boolean requestLocationUpdate() {
        return nativeRequestUpdateLocationInfo();
    }

    /** The wake-up parameter of the key; null when there is none. */
    public String getWakeupParameter(String key) {
        return key == null ? null : nativeGetWakeupParam(key);
    }

    public String getMyTelNumber() {
        return nativeGetMyTelNumber();
    }

    public String getIMEI() {
        return nativeGetIMEI();
    }

    /** 0 to 4 the rate class, -1 and -99 when the handset gives none. */
    public int getTransmissionRate() {
        return nativeGetTransmissionRate();
    }

    /** STYLE_NORMAL or STYLE_TURNED. */
    public int getStyle() {
        return nativeGetStyle();
    }

    private static boolean isKeyOrCode(int key) {
        return key < 0 || key <= LAST_KEY_SLOT || (key >= FIRST_EXTRA_KEY && key <= LAST_EXTRA_KEY);
    }

    private static native int nativeGetDeviceState(int kind);

    private static native boolean nativeSetDeviceActive(int kind, boolean on);

    private static native boolean nativeSetKeyRepeatState(int key, boolean on);

    private static native boolean nativeGetKeyRepeatState(int key);

    private static native int nativeGetLatitude();

    private static native int nativeGetLongitude();

    private static native boolean nativeDeviceControlInitialize();

    private static native int nativeGetMemoryCardState();

    private static native int nativeGetCallingInfo();

    private static native String getCallingName();

    private static native String getCallingNumber();

    private static native int nativeGetSMSInfo(int id);

    private static native String getSMSName();

    private static native String getSMSAddress();

    private static native int getSMSType();

    private static native int nativeGetScheduledAlarmInfo(int id);

    private static native String getSchedule();

    private static native boolean nativeRequestUpdateLocationInfo();

    private static native int nativeGetNewArrivalState();

    static native boolean nativeSetListenersIsInternalUse();

    private static native String nativeGetWakeupParam(String key);

    private static native String nativeGetMyTelNumber();

    private static native String nativeGetIMEI();

    private static native int nativeGetTransmissionRate();

    private static native int nativeGetStyle();
}
