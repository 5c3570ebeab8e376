import com.nuvix.io.ObexConnection;
import com.nuvix.io.ServerObexConnection;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;

/**
 * The OBEX server handset: accepts one client, keeps the object it PUTs, gives it back
 * to a GET, and ends when the client disconnects. Prints each step.
 */
public class ObexServerMidlet extends MIDlet implements Runnable {
    protected void startApp() {
        new Thread(this).start();
    }

    public void run() {
        try {
            ServerObexConnection server = (ServerObexConnection) Connector.open("obex:/irserver");
            System.out.println("server listening");
            server.accept();
            System.out.println("server accepted mode " + server.getCommMode());
            byte[] kept = null;
            for (;;) {
                int operation = server.receiveRequest();
                if (operation == ObexConnection.PUT) {
                    kept = readAll(server.openInputStream());
                    System.out.println("server put name=" + server.getName() + " type=" + server.getType()
                            + " length=" + server.getLength() + " body=" + kept.length);
                    server.sendResponse(ObexConnection.SUCCESS);
                } else if (operation == ObexConnection.GET) {
                    System.out.println("server get name=" + server.getName());
                    OutputStream out = server.openOutputStream();
                    if (kept != null) {
                        out.write(kept);
                    }
                    out.close();
                    server.sendResponse(kept != null ? ObexConnection.SUCCESS : ObexConnection.NOT_FOUND);
                } else {
                    System.out.println("server disconnected");
                    break;
                }
            }
            server.close();
            System.out.println("server done");
        } catch (IOException e) {
            System.out.println("server failed: " + e.getMessage());
        }
    }

    static byte[] readAll(InputStream in) throws IOException {
        ByteArrayOutputStream all = new ByteArrayOutputStream();
        byte[] chunk = new byte[4096];
        for (int n; (n = in.read(chunk)) > 0;) {
            all.write(chunk, 0, n);
        }
        return all.toByteArray();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
