import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.LocalDevice;

import com.quor.bluetooth.BaseService;
import com.quor.bluetooth.RemoteService;
import com.tallowby.vesperin.impl.SecurityManagerImpl;

/**
 * Asks the simulator a question it never answers (args[0]: "discoverable",
 * "securitymode", "listenspp" or "listenl2cap", the last two opening a notifier, whose
 * listen and record creation both ask, or "mtu", which connects to the L2CAP URL args[1]
 * and asks its transmit MTU) while another thread prints a tick every 100 ms:
 * the ticks must go on while the question waits.
 */
public class BtGetterOnASilentSimulator {
    public static void main(String[] args) throws Exception {
        final LocalDevice local = LocalDevice.getLocalDevice();
        System.out.println("name " + local.getFriendlyName() + " address " + local.getBluetoothAddress());
        Thread ticker = new Thread() {
            public void run() {
                for (int i = 0;; i++) {
                    System.out.println("tick " + i);
                    try {
                        Thread.sleep(100);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        };
        ticker.start();
        String question = args.length > 0 ? args[0] : "discoverable";
        System.out.println("ASKING");
        if (question.equals("discoverable")) {
            System.out.println("discoverable " + local.getDiscoverable());
        } else if (question.equals("securitymode")) {
            System.out.println("security mode " + SecurityManagerImpl.getSecurityMode());
        } else if (question.equals("listenspp")) {
            new BaseService("btspp://localhost:B0E1C0DE00000000000000000000000E;name=S");
            System.out.println("opened");
        } else if (question.equals("mtu")) {
            L2CAPConnection connection = new RemoteService(args[1]).connect().getL2CAPConnection();
            System.out.println("connected");
            System.out.println("transmit MTU " + connection.getTransmitMTU());
        } else {
            new BaseService("btl2cap://localhost:B0E1C0DE00000000000000000000000F;name=L");
            System.out.println("opened");
        }
    }
}
