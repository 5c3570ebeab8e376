package javax.bluetooth;

import javax.microedition.io.Connection;

import com.tallowby.vesperin.impl.LocalDeviceImpl;
import com.tallowby.vesperin.impl.ServiceDatabaseImpl;
import com.tallowby.vesperin.impl.ServiceNotifier;

/**
 * The handset's own Bluetooth device. The first getLocalDevice starts the Bluetooth
 * stack, which reaches the Bluetooth simulator; every answer comes from there.
 */
public class LocalDevice {
    private static final int NOT_DISCOVERABLE = 0;
    private static final int LIAC = 0x9E8B00;
    private static final int LAST_IAC = 0x9E8B3F;

    private static LocalDevice instance;

    private DiscoveryAgent agent;

    private LocalDevice() {
    }

    public static synchronized LocalDevice getLocalDevice() throws BluetoothStateException {
        if (instance == null) {
            if (LocalDeviceImpl.initialize() != 0) {
                throw new BluetoothStateException("error contacting Simulator");
            }
            instance = new LocalDevice();
        }
        return instance;
    }

    public static native boolean isPowerOn();

    public static String getProperty(String property) {
        return System.getProperty(property);
    }

    public String getFriendlyName() {
        return LocalDeviceImpl.nativeGetFriendlyName();
    }

    /** The address as 12 upper-case hexadecimal digits, null when the simulator has none. */
    public String getBluetoothAddress() {
        byte[] address = LocalDeviceImpl.nativeGetHostAddress();
        if (address == null) {
            return null;
        }
        StringBuffer text = new StringBuffer(12);
        for (int i = 0; i < address.length; i++) {
            text.append("0123456789ABCDEF".charAt((address[i] >> 4) & 0xF));
            text.append("0123456789ABCDEF".charAt(address[i] & 0xF));
        }
        return text.toString();
    }

    /** The class of device, null when it cannot be read. */
    public DeviceClass getDeviceClass() {
        int bits = LocalDeviceImpl.getDeviceClass();
        if (bits < 0 || (bits & 0xFF000000) != 0) {
            return null;
        }
        return new DeviceClass(bits);
    }

    public boolean setDiscoverable(int mode) throws BluetoothStateException {
        if (mode != NOT_DISCOVERABLE && (mode < LIAC || mode > LAST_IAC)) {
            throw new IllegalArgumentException("not an inquiry access code: " + mode);
        }
        int status = LocalDeviceImpl.setDiscoverable(mode);
        if (status == LocalDeviceImpl.NOT_QUEUED) {
            throw new BluetoothStateException("the request could not be made");
        }
        return status == 0;
    }

    public int getDiscoverable() {
        int mode = LocalDeviceImpl.getDiscoverable();
        return mode < 0 ? NOT_DISCOVERABLE : mode;
    }

    public synchronized DiscoveryAgent getDiscoveryAgent() {
        if (agent == null) {
            agent = new DiscoveryAgent();
        }
        return agent;
    }

    /** The service record of a notifier this device opened. */
    public ServiceRecord getRecord(Connection notifier) {
        if (notifier == null) {
            throw new NullPointerException("notifier");
        }
        if (!(notifier instanceof ServiceNotifier)) {
            throw new IllegalArgumentException("not a Bluetooth notifier");
        }
        return ((ServiceNotifier) notifier).getRecord();
    }

    /** Sends the changed record of one of this device's notifiers to the service database. */
    public void updateRecord(ServiceRecord srvRecord) throws ServiceRegistrationException {
        if (srvRecord == null) {
            throw new NullPointerException("srvRecord");
        }
        ServiceDatabaseImpl.update(srvRecord);
    }
}
