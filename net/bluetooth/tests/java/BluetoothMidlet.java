import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.DeviceClass;
import javax.bluetooth.LocalDevice;
import javax.microedition.midlet.MIDlet;

/** Reads and sets what the Bluetooth simulator answers for the handset's own device. */
public class BluetoothMidlet extends MIDlet {
    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"BluetoothMidlet"});
    }

    private static String hex(int value) {
        return "0x" + Integer.toHexString(value).toUpperCase();
    }

    protected void startApp() {
        try {
            LocalDevice local = LocalDevice.getLocalDevice();
            System.out.println("same device " + (local == LocalDevice.getLocalDevice()));
            System.out.println("name " + local.getFriendlyName());
            System.out.println("address " + local.getBluetoothAddress());
            DeviceClass c = local.getDeviceClass();
            if (c == null) {
                System.out.println("class none");
            } else {
                System.out.println("class major " + hex(c.getMajorDeviceClass()) + " minor " + hex(c.getMinorDeviceClass())
                        + " services " + hex(c.getServiceClasses()));
            }
            System.out.println("discoverable " + hex(local.getDiscoverable()));
            System.out.println("set general " + local.setDiscoverable(0x9E8B33));
            System.out.println("discoverable " + hex(local.getDiscoverable()));
            System.out.println("set none " + local.setDiscoverable(0));
            System.out.println("discoverable " + hex(local.getDiscoverable()));
            try {
                local.setDiscoverable(5);
                System.out.println("mode 5 taken");
            } catch (IllegalArgumentException e) {
                System.out.println("mode 5 refused");
            }
            System.out.println("power " + LocalDevice.isPowerOn());
        } catch (BluetoothStateException e) {
            System.out.println("BluetoothStateException " + e.getMessage());
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
