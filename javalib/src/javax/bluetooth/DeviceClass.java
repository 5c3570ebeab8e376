package javax.bluetooth;

/** A class of device: the 24 bits of service classes, major and minor device class. */
public class DeviceClass {
    private static final int SERVICE_MASK = 0xFFE000;
    private static final int MAJOR_MASK = 0x001F00;
    private static final int MINOR_MASK = 0x0000FC;

    private final int record;

    public DeviceClass(int record) {
        if ((record & 0xFF000000) != 0) {
            throw new IllegalArgumentException("not a class of device: " + record);
        }
        this.record = record;
    }

    public int getServiceClasses() {
        return record & SERVICE_MASK;
    }

    public int getMajorDeviceClass() {
        return record & MAJOR_MASK;
    }

    public int getMinorDeviceClass() {
        return record & MINOR_MASK;
    }
}
