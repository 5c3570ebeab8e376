import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;

/** Talks to the test's echo peer at 127.0.0.1:PORT: exchange, half-close, then a peer that resets. */
public class TcpEchoMidlet extends MIDlet {
    private static String port;

    public static void main(String[] args) throws Exception {
        port = args[0];
        MIDlet.main(new String[] {"TcpEchoMidlet"});
    }

    protected void startApp() {
        try {
            echo();
            reset();
        } catch (Exception e) {
            System.out.println("failed: " + e);
        }
        notifyDestroyed();
    }

    private void echo() throws IOException {
        SocketConnection socket = (SocketConnection) Connector.open("socket://127.0.0.1:" + port);
        socket.setSocketOption(SocketConnection.DELAY, 0);
        System.out.println("delay " + socket.getSocketOption(SocketConnection.DELAY));
        System.out.println("peer " + socket.getAddress() + ":" + (socket.getPort() == Integer.parseInt(port)));
        System.out.println("local port " + (socket.getLocalPort() > 0));
        InputStream in = socket.openInputStream();
        OutputStream out = socket.openOutputStream();
        byte[] message = "hello, peer".getBytes();
        out.write(message);
        byte[] back = new byte[message.length];
        int got = 0;
        while (got < back.length) {
            int n = in.read(back, got, back.length - got);
            if (n < 0) {
                break;
            }
            got += n;
        }
        System.out.println("echo " + new String(back, 0, got));
        // Closing the output half-closes: the peer sees the end and closes its side.
        out.close();
        System.out.println("after half-close " + in.read());
        in.close();
        socket.close();
    }

    private void reset() throws IOException {
        SocketConnection socket = (SocketConnection) Connector.open("socket://127.0.0.1:" + port);
        InputStream in = socket.openInputStream();
        OutputStream out = socket.openOutputStream();
        out.write("x".getBytes());
        try {
            int n = in.read();
            System.out.println("after reset " + n);
        } catch (IOException e) {
            System.out.println("after reset IOException");
        }
        socket.close();
        try {
            Connector.open("socket://127.0.0.1:" + port);
            System.out.println("refused: opened");
        } catch (IOException e) {
            System.out.println("refused: " + e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
