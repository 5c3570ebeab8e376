import javax.bluetooth.LocalDevice;

/**
 * Asks the discoverable mode of a simulator that never answers it, while another thread
 * prints a tick every 100 ms: the ticks must go on while the getter waits.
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
        System.out.println("ASKING");
        System.out.println("discoverable " + local.getDiscoverable());
    }
}
