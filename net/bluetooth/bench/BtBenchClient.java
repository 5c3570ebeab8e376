import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.StreamConnection;
import javax.microedition.midlet.MIDlet;

import com.quor.bluetooth.RemoteService;
import com.quor.bluetooth.SessionEvent;

/** The sending handset: 1 MB over RFCOMM to the other handset, then over plain TCP. */
public class BtBenchClient extends MIDlet {
    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"BtBenchClient"});
    }

    private static long send(InputStream in, OutputStream out) throws Exception {
        byte[] chunk = new byte[16384];
        long start = System.currentTimeMillis();
        for (int sent = 0; sent < BtBenchServer.SIZE; sent += chunk.length) {
            out.write(chunk, 0, chunk.length);
        }
        in.read();
        return System.currentTimeMillis() - start;
    }

    private static void report(String what, long ms) {
        long kbPerS = ms == 0 ? 0 : BtBenchServer.SIZE * 1000L / 1024 / ms;
        System.out.println(what + " 1 MB in " + ms + " ms (" + kbPerS + " KB/s)");
    }

    protected void startApp() {
        try {
            SessionEvent session = new RemoteService("btspp://" + BtBenchServer.ADDRESS + ":1").connect();
            StreamConnection rfcomm = session.getStreamConnection();
            report("RFCOMM", send(rfcomm.openInputStream(), rfcomm.openOutputStream()));
            StreamConnection tcp = (StreamConnection) Connector.open("socket://127.0.0.1:" + BtBenchServer.TCP_PORT);
            report("TCP", send(tcp.openInputStream(), tcp.openOutputStream()));
            session.close();
            tcp.close();
        } catch (Exception e) {
            System.out.println("client failed " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
