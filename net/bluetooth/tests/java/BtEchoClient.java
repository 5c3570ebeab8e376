import java.io.InputStream;
import java.io.OutputStream;
import java.util.Enumeration;
import java.util.Vector;

import javax.bluetooth.DataElement;
import javax.bluetooth.DeviceClass;
import javax.bluetooth.DiscoveryAgent;
import javax.bluetooth.DiscoveryListener;
import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.LocalDevice;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.bluetooth.UUID;
import javax.microedition.midlet.MIDlet;

import com.quor.bluetooth.RemoteService;
import com.quor.bluetooth.SessionEvent;

/**
 * Handset B: finds handset A by inquiry, finds its services by UUID, reads their records,
 * sends 64 KB over RFCOMM and over L2CAP and checks the echo byte for byte; cancels an
 * inquiry and a search mid-way; asks the security and device-manager questions. Its
 * listener throws an Error at the first device found, which must not end the inquiry.
 */
public class BtEchoClient extends MIDlet implements DiscoveryListener {
    private static final int SIZE = 64 * 1024;

    private final Vector devices = new Vector();
    private final Vector records = new Vector();
    private int inquiryEnd = -1, searchEnd = -1;
    private boolean cancelOnFirst;
    private boolean failed;
    private DiscoveryAgent agent;

    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"BtEchoClient"});
    }

    public synchronized void deviceDiscovered(RemoteDevice device, DeviceClass cod) {
        devices.addElement(device);
        String name;
        try {
            name = device.getFriendlyName(false);
        } catch (Exception e) {
            name = "? " + e;
        }
        System.out.println("found " + name + " major 0x" + Integer.toHexString(cod.getMajorDeviceClass())
                + " minor 0x" + Integer.toHexString(cod.getMinorDeviceClass()));
        if (cancelOnFirst) {
            System.out.println("cancel " + agent.cancelInquiry(this));
        }
        if (!failed) {
            failed = true;
            throw new Error("the listener fails on purpose");
        }
    }

    public synchronized void inquiryCompleted(int discType) {
        inquiryEnd = discType;
        notifyAll();
    }

    public synchronized void servicesDiscovered(int transID, ServiceRecord[] servRecord) {
        for (int i = 0; i < servRecord.length; i++) {
            records.addElement(servRecord[i]);
        }
    }

    public synchronized void serviceSearchCompleted(int transID, int respCode) {
        searchEnd = respCode;
        notifyAll();
    }

    private synchronized int waitInquiry() throws InterruptedException {
        while (inquiryEnd < 0) {
            wait();
        }
        int end = inquiryEnd;
        inquiryEnd = -1;
        return end;
    }

    private synchronized int waitSearch() throws InterruptedException {
        while (searchEnd < 0) {
            wait();
        }
        int end = searchEnd;
        searchEnd = -1;
        return end;
    }

    private RemoteDevice findHandsetA() throws Exception {
        for (int i = 0; i < devices.size(); i++) {
            RemoteDevice device = (RemoteDevice) devices.elementAt(i);
            if ("Handset A".equals(device.getFriendlyName(false))) {
                return device;
            }
        }
        return null;
    }

    private ServiceRecord search(RemoteDevice device, String uuid) throws Exception {
        records.removeAllElements();
        agent.searchServices(new int[] {0x0100}, new UUID[] {new UUID(uuid, false)}, device, this);
        System.out.println("search end " + waitSearch() + " records " + records.size());
        return records.isEmpty() ? null : (ServiceRecord) records.elementAt(0);
    }

    private static String describe(DataElement element) {
        switch (element.getDataType()) {
            case DataElement.DATSEQ:
                StringBuffer text = new StringBuffer("(");
                for (Enumeration e = (Enumeration) element.getValue(); e.hasMoreElements();) {
                    text.append(describe((DataElement) e.nextElement()));
                    if (e.hasMoreElements()) {
                        text.append(' ');
                    }
                }
                return text.append(')').toString();
            case DataElement.UUID:
            case DataElement.STRING:
                return element.getValue().toString();
            default:
                return Long.toString(element.getLong());
        }
    }

    private static byte[] pattern() {
        byte[] data = new byte[SIZE];
        for (int i = 0; i < SIZE; i++) {
            data[i] = (byte) (i * 7 + (i >> 8));
        }
        return data;
    }

    private static boolean same(byte[] a, byte[] b) {
        for (int i = 0; i < a.length; i++) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    private void rfcommEcho(ServiceRecord record) throws Exception {
        String url = record.getConnectionURL(ServiceRecord.NOAUTHENTICATE_NOENCRYPT, false);
        System.out.println("spp url " + url);
        SessionEvent session = new RemoteService(url).connect();
        final OutputStream out = session.getStreamConnection().openOutputStream();
        InputStream in = session.getStreamConnection().openInputStream();
        final byte[] data = pattern();
        Thread writer = new Thread() {
            public void run() {
                try {
                    out.write(data, 0, data.length);
                } catch (Exception e) {
                    System.out.println("write failed " + e);
                }
            }
        };
        writer.start();
        byte[] echo = new byte[SIZE];
        int got = 0;
        for (int n; got < SIZE && (n = in.read(echo, got, SIZE - got)) > 0;) {
            got += n;
        }
        writer.join();
        System.out.println("spp echo " + got + " same " + same(data, echo));
        RemoteDevice peer = session.getRemoteDevice();
        System.out.println("authenticate " + peer.authenticate() + " " + peer.isAuthenticated());
        System.out.println("encrypt " + peer.encrypt(session.getConnection(), true) + " " + peer.isEncrypted());
        System.out.println("authorized " + peer.isAuthorized(session.getConnection()));
        session.close();
    }

    private void l2capEcho(ServiceRecord record) throws Exception {
        String url = record.getConnectionURL(ServiceRecord.NOAUTHENTICATE_NOENCRYPT, false);
        System.out.println("l2cap url " + url);
        SessionEvent session = new RemoteService(url + ";ReceiveMTU=1024;TransmitMTU=1024").connect();
        L2CAPConnection connection = session.getL2CAPConnection();
        System.out.println("l2cap mtu receive " + connection.getReceiveMTU() + " transmit " + connection.getTransmitMTU());
        byte[] data = pattern(), echo = new byte[SIZE], buffer = new byte[connection.getReceiveMTU()];
        final int packet = 512;
        int got = 0;
        for (int at = 0; at < SIZE; at += packet) {
            byte[] part = new byte[packet];
            System.arraycopy(data, at, part, 0, packet);
            connection.send(part);
            int n = connection.receive(buffer);
            System.arraycopy(buffer, 0, echo, got, n);
            got += n;
        }
        connection.send(new byte[0]);
        System.out.println("l2cap echo " + got + " same " + same(data, echo));
        session.close();
    }

    protected void startApp() {
        try {
            LocalDevice local = LocalDevice.getLocalDevice();
            agent = local.getDiscoveryAgent();
            System.out.println("inquiry " + agent.startInquiry(DiscoveryAgent.GIAC, this));
            System.out.println("inquiry end " + waitInquiry());
            RemoteDevice a = findHandsetA();
            System.out.println("handset A " + (a != null));
            System.out.println("cached " + agent.retrieveDevices(DiscoveryAgent.CACHED).length);
            System.out.println("preknown " + agent.retrieveDevices(DiscoveryAgent.PREKNOWN));
            ServiceRecord spp = search(a, BtEchoServer.SPP_UUID);
            System.out.println("name " + describe(spp.getAttributeValue(0x0100)));
            System.out.println("handle type " + spp.getAttributeValue(0x0000).getDataType());
            System.out.println("protocols " + describe(spp.getAttributeValue(0x0004)));
            System.out.println("extra before " + (spp.getAttributeValue(0x0200) != null));
            System.out.println("populate " + spp.populateRecord(new int[] {0x0200}) + " extra "
                    + describe(spp.getAttributeValue(0x0200)));
            ServiceRecord l2cap = search(a, BtEchoServer.L2CAP_UUID);
            System.out.println("protocols " + describe(l2cap.getAttributeValue(0x0004)));
            search(a, "B0E1C0DE0000000000000000000000FF");
            records.removeAllElements();
            int transaction = agent.searchServices(null, new UUID[] {new UUID(BtEchoServer.SPP_UUID, false)}, a, this);
            System.out.println("cancel search " + agent.cancelServiceSearch(transaction));
            System.out.println("search end " + waitSearch() + " records " + records.size());
            cancelOnFirst = true;
            devices.removeAllElements();
            agent.startInquiry(DiscoveryAgent.GIAC, this);
            System.out.println("inquiry end " + waitInquiry() + " devices " + devices.size());
            cancelOnFirst = false;
            rfcommEcho(spp);
            l2capEcho(l2cap);
            System.out.println("trusted " + a.isTrustedDevice());
        } catch (Exception e) {
            System.out.println("client failed " + e);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
