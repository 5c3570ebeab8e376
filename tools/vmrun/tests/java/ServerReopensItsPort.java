import java.io.IOException;

import javax.microedition.io.Connector;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;

// A server on the port of its argument serves one client and closes its side first,
// which leaves that port's connection waiting out its close; a new server on the same
// port must still listen at once.
public class ServerReopensItsPort {
    public static void main(String[] args) throws IOException {
        String url = "socket://:" + args[0];
        for (int round = 1; round <= 2; ++round) {
            ServerSocketConnection server = (ServerSocketConnection) Connector.open(url);
            StreamConnection client = (StreamConnection) Connector.open("socket://127.0.0.1:" + args[0]);
            StreamConnection accepted = server.acceptAndOpen();
            accepted.close();
            client.close();
            server.close();
            System.out.println("served " + round);
        }
    }
}
