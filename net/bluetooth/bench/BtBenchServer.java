import java.io.InputStream;
import java.io.OutputStream;

import javax.bluetooth.LocalDevice;
import javax.microedition.io.Connector;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;
import javax.microedition.midlet.MIDlet;

import com.quor.bluetooth.BaseService;
import com.quor.bluetooth.SessionEvent;

/** The receiving handset: drains 1 MB over RFCOMM, then 1 MB over TCP, acknowledging each. */
public class BtBenchServer extends MIDlet {
    static final int SIZE = 1024 * 1024;
    // The first handset to join btsim gets this address; the TCP port is the benchmark's own.
    static final String ADDRESS = "0B0D5E000001";
    static final int TCP_PORT = 17935;

    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"BtBenchServer"});
    }

    static void drain(InputStream in, OutputStream out) throws Exception {
        byte[] buffer = new byte[16384];
        int total = 0;
        while (total < SIZE) {
            int n = in.read(buffer, 0, buffer.length);
            if (n < 0) {
                break;
            }
            total += n;
        }
        out.write(1);
        out.flush();
    }

    protected void startApp() {
        try {
            LocalDevice.getLocalDevice().setDiscoverable(0x9E8B33);
            BaseService service = new BaseService("btspp://localhost:B0E1C0DE0000000000000000000000B1;name=Bench");
            ServerSocketConnection tcp = (ServerSocketConnection) Connector.open("socket://:" + TCP_PORT);
            System.out.println("READY");
            SessionEvent session = service.accept();
            drain(session.getStreamConnection().openInputStream(), session.getStreamConnection().openOutputStream());
            StreamConnection plain = tcp.acceptAndOpen();
            drain(plain.openInputStream(), plain.openOutputStream());
            Thread.sleep(500);
            session.close();
            plain.close();
        } catch (Exception e) {
            System.out.println("server failed " + e);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
