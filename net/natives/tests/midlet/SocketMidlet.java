import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.Datagram;
import javax.microedition.io.DatagramConnection;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.io.StreamConnection;
import javax.microedition.midlet.MIDlet;

/**
 * Talks to the test's peers named by the descriptor: a line over TCP to "Socket-Peer"
 * (HOST:PORT), a datagram to "Datagram-Peer", then a server socket on a port of the
 * system's choice that the peer connects to. Prints what each side said.
 */
public class SocketMidlet extends MIDlet {
    protected void startApp() {
        try {
            talkTcp(getAppProperty("Socket-Peer"));
            talkUdp(getAppProperty("Datagram-Peer"));
            serve();
        } catch (Exception e) {
            System.out.println("FAILED " + e);
        }
        System.out.println("DONE");
        notifyDestroyed();
    }

    private void talkTcp(String peer) throws IOException {
        SocketConnection c = (SocketConnection) Connector.open("socket://" + peer);
        System.out.println("tcp: peer " + c.getAddress() + " local port " + (c.getLocalPort() > 0));
        OutputStream out = c.openOutputStream();
        InputStream in = c.openInputStream();
        out.write("hello tcp peer\n".getBytes());
        System.out.println("tcp: read \"" + Lines.read(in) + "\"");
        out.close();
        in.close();
        c.close();
    }

    private void talkUdp(String peer) throws IOException {
        DatagramConnection c = (DatagramConnection) Connector.open("datagram://" + peer);
        byte[] message = "hello udp peer".getBytes();
        c.send(c.newDatagram(message, message.length));
        Datagram answer = c.newDatagram(c.getMaximumLength());
        c.receive(answer);
        System.out.println("udp: read \"" + new String(answer.getData(), 0, answer.getLength()) + "\" from "
                           + answer.getAddress());
        c.close();
    }

    private void serve() throws IOException {
        ServerSocketConnection server = (ServerSocketConnection) Connector.open("socket://:");
        System.out.println("server: listening " + server.getLocalPort());
        StreamConnection client = server.acceptAndOpen();
        InputStream in = client.openInputStream();
        OutputStream out = client.openOutputStream();
        System.out.println("server: read \"" + Lines.read(in) + "\"");
        out.write("hello client\n".getBytes());
        out.close();
        in.close();
        client.close();
        server.close();
        System.out.println("server: closed");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
