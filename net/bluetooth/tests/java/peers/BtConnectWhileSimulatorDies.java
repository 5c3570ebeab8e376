import java.io.IOException;

import javax.bluetooth.LocalDevice;

import com.quor.bluetooth.RemoteService;

/**
 * Starts its stack, says so, and connects to args[0] after args[1] milliseconds (the
 * test kills the simulator in between); prints how the connect ended.
 */
public class BtConnectWhileSimulatorDies {
    public static void main(String[] args) throws Exception {
        LocalDevice.getLocalDevice();
        System.out.println("CLIENT READY");
        Thread.sleep(Integer.parseInt(args[1]));
        long start = System.currentTimeMillis();
        try {
            new RemoteService(args[0]).connect();
            System.out.println("connected");
        } catch (IOException e) {
            System.out.println("connect ended " + e.getClass().getName());
        }
        System.out.println("connect took " + (System.currentTimeMillis() - start));
    }
}
