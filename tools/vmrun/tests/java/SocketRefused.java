import java.io.IOException;

import javax.microedition.io.Connector;

// A connect that is refused: main ends and with it the run, whatever the connection
// layer started for the attempt.
public class SocketRefused {
    public static void main(String[] args) {
        try {
            Connector.open("socket://127.0.0.1:1");
            System.out.println("connected");
        } catch (IOException e) {
            System.out.println("refused");
        }
    }
}
