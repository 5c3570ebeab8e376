import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;

/**
 * Listens on a port the host chooses, prints it with the address it answers
 * ("listening PORT at ADDRESS"), and answers the test's client.
 */
public class ServerSocketMidlet extends MIDlet {
    public static void main(String[] args) throws Exception {
        MIDlet.main(new String[] {"ServerSocketMidlet"});
    }

    protected void startApp() {
        try {
            ServerSocketConnection server = (ServerSocketConnection) Connector.open("socket://:0");
            System.out.println("listening " + server.getLocalPort() + " at " + server.getLocalAddress());
            SocketConnection client = (SocketConnection) server.acceptAndOpen();
            System.out.println("accepted " + client.getAddress());
            InputStream in = client.openInputStream();
            byte[] request = new byte[4];
            int got = 0;
            while (got < 4) {
                int n = in.read(request, got, 4 - got);
                if (n < 0) {
                    break;
                }
                got += n;
            }
            System.out.println("request " + new String(request, 0, got));
            OutputStream out = client.openOutputStream();
            out.write("pong".getBytes());
            out.close();
            in.close();
            client.close();
            server.close();
            System.out.println("closed");
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
