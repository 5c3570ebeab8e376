import java.io.IOException;

import javax.microedition.io.Connector;
import javax.microedition.io.DatagramConnection;

// A datagram connection opened and closed: main ends and with it the run.
public class DatagramClosed {
    public static void main(String[] args) throws IOException {
        DatagramConnection connection = (DatagramConnection) Connector.open("datagram://:0");
        connection.close();
        System.out.println("closed");
    }
}
