import java.io.IOException;

import javax.microedition.io.Connector;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;

// A server connection on a port the handset picks, and a client that connects to it:
// prints the port, then "connected" once the server has accepted the client.
public class ServerAnyPort {
    public static void main(String[] args) throws IOException {
        ServerSocketConnection server = (ServerSocketConnection) Connector.open("socket://:");
        int port = server.getLocalPort();
        System.out.println("listening " + port);
        StreamConnection client = (StreamConnection) Connector.open("socket://127.0.0.1:" + port);
        StreamConnection accepted = server.acceptAndOpen();
        System.out.println("connected");
        accepted.close();
        client.close();
        server.close();
    }
}
