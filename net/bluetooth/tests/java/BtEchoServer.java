import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;

import javax.bluetooth.DataElement;
import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.LocalDevice;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.StreamConnection;
import javax.microedition.midlet.MIDlet;

import com.quor.bluetooth.BaseService;
import com.quor.bluetooth.SessionEvent;

/**
 * Handset A: offers an RFCOMM and an L2CAP echo service through the operator's session
 * layer and echoes what one client sends on each; a third service is withdrawn while
 * its accept waits.
 */
public class BtEchoServer extends MIDlet {
    static final String SPP_UUID = "B0E1C0DE000000000000000000000001";
    static final String L2CAP_UUID = "B0E1C0DE000000000000000000000002";

    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"BtEchoServer"});
    }

    protected void startApp() {
        try {
            LocalDevice local = LocalDevice.getLocalDevice();
            System.out.println("discoverable " + local.setDiscoverable(0x9E8B33));
            try {
                Connector.open("btspp://localhost:" + SPP_UUID + ";name=Direct");
                System.out.println("direct open taken");
            } catch (ConnectionNotFoundException e) {
                System.out.println("direct open refused");
            }
            BaseService spp = new BaseService("btspp://localhost:" + SPP_UUID + ";name=Echo SPP");
            BaseService l2cap = new BaseService("btl2cap://localhost:" + L2CAP_UUID
                    + ";name=Echo L2CAP;ReceiveMTU=1024;TransmitMTU=512");
            ServiceRecord record = spp.getRecord();
            record.setAttributeValue(0x0200, new DataElement(DataElement.U_INT_2, 7));
            local.updateRecord(record);
            System.out.println("spp url " + record.getConnectionURL(ServiceRecord.NOAUTHENTICATE_NOENCRYPT, false)
                    .startsWith("btspp://" + local.getBluetoothAddress() + ":"));
            final BaseService gone = new BaseService("btspp://localhost:B0E1C0DE000000000000000000000003;name=Gone");
            Thread closer = new Thread() {
                public void run() {
                    try {
                        Thread.sleep(500);
                        gone.close();
                    } catch (Exception e) {
                        System.out.println("close failed " + e);
                    }
                }
            };
            closer.start();
            try {
                gone.accept();
                System.out.println("gone accepted");
            } catch (InterruptedIOException e) {
                System.out.println("withdrawn accept ended");
            }
            System.out.println("READY");
            echoStream(spp.accept());
            echoPackets(l2cap.accept());
            spp.close();
            l2cap.close();
        } catch (Exception e) {
            System.out.println("server failed " + e);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    private static void echoStream(SessionEvent session) throws Exception {
        RemoteDevice peer = session.getRemoteDevice();
        System.out.println("spp client " + peer.getBluetoothAddress());
        StreamConnection connection = session.getStreamConnection();
        InputStream in = connection.openInputStream();
        OutputStream out = connection.openOutputStream();
        byte[] buffer = new byte[8192];
        int total = 0;
        for (int n; (n = in.read(buffer, 0, buffer.length)) > 0;) {
            out.write(buffer, 0, n);
            total += n;
        }
        System.out.println("spp echoed " + total);
        session.close();
    }

    private static void echoPackets(SessionEvent session) throws Exception {
        L2CAPConnection connection = session.getL2CAPConnection();
        System.out.println("l2cap mtu receive " + connection.getReceiveMTU() + " transmit " + connection.getTransmitMTU());
        byte[] buffer = new byte[connection.getReceiveMTU()];
        int packets = 0;
        for (;;) {
            int n = connection.receive(buffer);
            if (n == 0) {
                break;
            }
            byte[] packet = new byte[n];
            System.arraycopy(buffer, 0, packet, 0, n);
            connection.send(packet);
            packets++;
        }
        System.out.println("l2cap echoed " + packets);
        session.close();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
