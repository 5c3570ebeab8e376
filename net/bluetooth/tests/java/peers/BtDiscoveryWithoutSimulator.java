import javax.bluetooth.DeviceClass;
import javax.bluetooth.DiscoveryAgent;
import javax.bluetooth.DiscoveryListener;
import javax.bluetooth.LocalDevice;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.bluetooth.UUID;

/**
 * An inquiry or a service search (args[0]) while the simulator cannot be reached: the
 * stack starts, "STACK READY", a pause of args[1] milliseconds (a test may kill the
 * simulator then, or after "STARTED"), and each completion's code; an inquiry is then
 * started again. Main returns at the end, after which the run must end.
 */
public class BtDiscoveryWithoutSimulator implements DiscoveryListener {
    private int ended = -1;

    static class Device extends RemoteDevice {
        Device(String address) {
            super(address);
        }
    }

    public synchronized void deviceDiscovered(RemoteDevice device, DeviceClass cod) {
    }

    public synchronized void inquiryCompleted(int discType) {
        ended = discType;
        notifyAll();
    }

    public synchronized void servicesDiscovered(int transID, ServiceRecord[] servRecord) {
    }

    public synchronized void serviceSearchCompleted(int transID, int respCode) {
        ended = respCode;
        notifyAll();
    }

    synchronized int waitEnd(long limit) throws InterruptedException {
        long until = System.currentTimeMillis() + limit;
        while (ended < 0 && System.currentTimeMillis() < until) {
            wait(until - System.currentTimeMillis());
        }
        int end = ended;
        ended = -1;
        return end;
    }

    public static void main(String[] args) throws Exception {
        BtDiscoveryWithoutSimulator listener = new BtDiscoveryWithoutSimulator();
        DiscoveryAgent agent = LocalDevice.getLocalDevice().getDiscoveryAgent();
        System.out.println("STACK READY");
        Thread.sleep(Integer.parseInt(args[1]));
        if (args[0].equals("inquiry")) {
            System.out.println("inquiry " + agent.startInquiry(DiscoveryAgent.GIAC, listener));
            System.out.println("STARTED");
            System.out.println("inquiry end " + listener.waitEnd(20000));
            System.out.println("again " + agent.startInquiry(DiscoveryAgent.GIAC, listener));
            System.out.println("again end " + listener.waitEnd(20000));
        } else {
            agent.searchServices(null, new UUID[] {new UUID(0x0100)}, new Device("0B0D5E0000FE"), listener);
            System.out.println("STARTED");
            System.out.println("search end " + listener.waitEnd(20000));
        }
        System.out.println("DONE");
    }
}
