import java.io.IOException;

import com.quor.bluetooth.BaseService;

/**
 * Offers an L2CAP service and waits in its accept while the test kills the simulator;
 * prints how the accept ended, then keeps the notifier open for args[0] milliseconds so
 * that a client can still reach its data port.
 */
public class BtAcceptWhileSimulatorDies {
    public static void main(String[] args) throws Exception {
        BaseService service = new BaseService("btl2cap://localhost:B0E1C0DE00000000000000000000000D;name=Dies");
        System.out.println("url " + service.getRecord().getConnectionURL(0, false));
        System.out.println("READY");
        try {
            service.accept();
            System.out.println("accepted");
        } catch (IOException e) {
            System.out.println("accept ended " + e.getClass().getName());
        }
        Thread.sleep(Integer.parseInt(args[0]));
        System.out.println("DONE");
    }
}
