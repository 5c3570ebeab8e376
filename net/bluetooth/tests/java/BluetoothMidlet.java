import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.DeviceClass;
import javax.bluetooth.LocalDevice;
import javax.microedition.midlet.MIDlet;

import jp.co.dovra.cldc.jabwt.AsyncMethodHelper;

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
            // A device-found completion read as ints: its address bytes lie from word 4 on.
            int[] found = {7, 0x60020, 0, 0x50020C, 0x44332211, 0x88776655};
            byte[] bytes = AsyncMethodHelper.getParamByteArray(found, 4, 6);
            StringBuffer text = new StringBuffer("bytes");
            for (int i = 0; i < bytes.length; i++) {
                text.append(' ').append(Integer.toHexString(bytes[i] & 0xFF));
            }
            System.out.println(text.toString());
            int[][] outside = {{5, 6}, {0, 13}, {-1, 2}, {0, -1}};
            for (int i = 0; i < outside.length; i++) {
                try {
                    AsyncMethodHelper.getParamByteArray(found, outside[i][0], outside[i][1]);
                    System.out.println("range " + i + " read");
                } catch (ArrayIndexOutOfBoundsException e) {
                    System.out.println("range " + i + " refused");
                }
            }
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
