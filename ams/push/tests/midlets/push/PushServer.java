import java.io.InputStream;
import java.io.IOException;
import java.io.OutputStream;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.PushRegistry;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;
import javax.microedition.midlet.MIDlet;

/**
 * Started by a connection to its registered port: prints what the push registry says,
 * tries the registrations MIDP 2.0 refuses, then answers the client on the pushed port.
 * A client line "unregister" removes the registration.
 */
public class PushServer extends MIDlet {
    protected void startApp() {
        try {
            String[] all = PushRegistry.listConnections(false);
            String[] waiting = PushRegistry.listConnections(true);
            String connection = all[0];
            System.out.println("registered " + all.length + " waiting " + waiting.length);
            System.out.println("midlet " + PushRegistry.getMIDlet(connection) + " filter " + PushRegistry.getFilter(connection));
            System.out.println("unknown " + PushRegistry.getMIDlet("socket://:1") + " " + PushRegistry.getFilter("socket://:1")
                    + " " + PushRegistry.unregisterConnection("socket://:1"));
            refusals(connection);
            dynamic(connection);
            serve(connection);
        } catch (Throwable t) {
            System.out.println("failed: " + t);
        }
        notifyDestroyed();
    }

    private void refusals(String connection) {
        tryRegister("bad filter", "socket://:2", "PushServer", "1a");
        tryRegister("host", "socket://host:2", "PushServer", "*");
        tryRegister("protocol", "http://:2", "PushServer", "*");
        tryRegister("class", "socket://:2", "NoSuchMidlet", "*");
        tryRegister("twice", connection, "PushServer", "*");
        tryRegister("null", null, "PushServer", "*");
    }

    private void tryRegister(String what, String connection, String midlet, String filter) {
        try {
            PushRegistry.registerConnection(connection, midlet, filter);
            System.out.println(what + ": registered");
        } catch (IllegalArgumentException e) {
            System.out.println(what + ": IllegalArgumentException");
        } catch (ConnectionNotFoundException e) {
            System.out.println(what + ": ConnectionNotFoundException");
        } catch (ClassNotFoundException e) {
            System.out.println(what + ": ClassNotFoundException");
        } catch (IOException e) {
            System.out.println(what + ": IOException");
        } catch (NullPointerException e) {
            System.out.println(what + ": NullPointerException");
        }
    }

    /** A registration made and dropped while running, on the next port up. */
    private void dynamic(String connection) throws Exception {
        int port = Integer.parseInt(connection.substring(connection.lastIndexOf(':') + 1));
        String datagram = "datagram://:" + (port + 1);
        PushRegistry.registerConnection(datagram, "PushServer", "127.0.0.1");
        System.out.println("dynamic " + PushRegistry.listConnections(false).length + " " + PushRegistry.getFilter(datagram));
        System.out.println("dropped " + PushRegistry.unregisterConnection(datagram) + " "
                + PushRegistry.unregisterConnection(datagram) + " " + PushRegistry.listConnections(false).length);
    }

    private void serve(String connection) throws IOException {
        ServerSocketConnection server = (ServerSocketConnection) Connector.open(connection);
        StreamConnection client = server.acceptAndOpen();
        InputStream in = client.openInputStream();
        StringBuffer line = new StringBuffer();
        for (int c = in.read(); c >= 0 && c != '\n'; c = in.read()) {
            line.append((char) c);
        }
        String reply = "hello " + line;
        if (line.toString().equals("unregister")) {
            reply = "unregistered " + PushRegistry.unregisterConnection(connection) + " "
                    + PushRegistry.listConnections(false).length;
        }
        System.out.println("client said " + line);
        OutputStream out = client.openOutputStream();
        out.write((reply + "\n").getBytes());
        out.flush();
        out.close();
        in.close();
        client.close();
        server.close();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
