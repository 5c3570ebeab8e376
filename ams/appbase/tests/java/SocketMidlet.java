import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;

/** Greets the test's peer at 127.0.0.1:Peer-Port and keeps the connection open. */
public class SocketMidlet extends MIDlet {
    private SocketConnection socket;

    protected void startApp() {
        if (socket != null) {
            return;
        }
        try {
            socket = (SocketConnection) Connector.open("socket://127.0.0.1:" + getAppProperty("Peer-Port"));
            OutputStream out = socket.openOutputStream();
            out.write("hello\n".getBytes());
            out.flush();
            InputStream in = socket.openInputStream();
            StringBuffer reply = new StringBuffer();
            for (int c = in.read(); c >= 0 && c != '\n'; c = in.read()) {
                reply.append((char) c);
            }
            System.out.println("reply " + reply);
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
    }

    protected void pauseApp() {
        System.out.println("pauseApp");
    }

    // Leaves the connection open: the host closes what an application leaves behind.
    protected void destroyApp(boolean unconditional) {
        System.out.println("destroyApp " + unconditional);
    }
}
