import com.nuvix.io.ClientObexConnection;
import com.nuvix.io.ObexConnection;
import java.io.IOException;
import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The OBEX client handset: connects to its infrared peer (trying again while the peer is
 * not up yet), PUTs a 100,000-byte object (five packets each way) with its Name and Type
 * (the Length goes with the body), GETs it back and compares it byte for byte, and
 * disconnects. '5' then connects once more, to whatever peer the project names now,
 * and prints how that ended and how long it took.
 */
public class ObexClientMidlet extends MIDlet implements Runnable {
    private static final int SIZE = 100000;
    private boolean again;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
            }

            protected void keyPressed(int keyCode) {
                if (keyCode == Canvas.KEY_NUM5) {
                    again = true;
                    new Thread(ObexClientMidlet.this).start();
                }
            }
        });
        new Thread(this).start();
    }

    public void run() {
        if (again) {
            connectOnce();
            return;
        }
        System.out.println("client heap " + Runtime.getRuntime().totalMemory());
        try {
            ClientObexConnection client = connected();
            byte[] object = new byte[SIZE];
            for (int i = 0; i < SIZE; ++i) {
                object[i] = (byte) (i * 31 + i / 256);
            }
            client.setName("photo.bin");
            client.setType("application/octet-stream");
            OutputStream out = client.openOutputStream();
            out.write(object);
            out.close();
            client.sendRequest(ObexConnection.PUT);
            System.out.println("client put 0x" + Integer.toHexString(client.getResponseCode()));
            client.sendRequest(ObexConnection.GET);
            byte[] back = ObexServerMidlet.readAll(client.openInputStream());
            boolean same = back.length == SIZE;
            for (int i = 0; same && i < SIZE; ++i) {
                same = back[i] == object[i];
            }
            System.out.println("client get 0x" + Integer.toHexString(client.getResponseCode()) + " length="
                    + client.getLength() + " body=" + back.length + " same=" + same);
            client.close();
            System.out.println("client closed");
        } catch (IOException e) {
            System.out.println("client failed: " + e.getMessage());
        }
    }

    private ClientObexConnection connected() throws IOException {
        for (int attempt = 1;; ++attempt) {
            ClientObexConnection client = (ClientObexConnection) Connector.open("obex:/irclient");
            try {
                client.connect();
                System.out.println("client connected mode " + client.getCommMode());
                return client;
            } catch (IOException e) {
                client.close();
                if (attempt == 300) {
                    throw e;
                }
            }
            try {
                Thread.sleep(500);
            } catch (InterruptedException e) {
                throw new IOException("interrupted");
            }
        }
    }

    private void connectOnce() {
        long start = System.currentTimeMillis();
        ClientObexConnection client = null;
        try {
            client = (ClientObexConnection) Connector.open("obex:/irclient");
            client.connect();
            System.out.println("again connected");
        } catch (IOException e) {
            System.out.println("again failed after " + (System.currentTimeMillis() - start) + " ms: " + e.getMessage());
        }
        try {
            if (client != null) {
                client.close();
            }
        } catch (IOException e) {
            System.out.println("again close failed");
        }
        int sum = 0;
        for (int i = 1; i <= 100; ++i) {
            sum += i;
        }
        System.out.println("vm goes on " + sum);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
