import java.io.IOException;
import java.io.InputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;

import com.ombrel.io.GenericConnection;
import com.ombrel.io.InflateInputStream;

/**
 * The protocol registry (an application's own protocol class behind a scheme) and the
 * inflating stream over the zlib resources that the test wrote: /data.z, /truncated.z
 * and /broken.z.
 */
public class ConnectionSupportMain {
    public static void main(String[] args) throws Exception {
        System.out.println("register " + GenericConnection.register("QuorTestProtocol", "quortest"));
        System.out.println("again " + GenericConnection.register("QuorTestProtocol", "QUORTEST"));
        System.out.println("lookup " + GenericConnection.registeredClassName("QuorTest"));
        Connection c = Connector.open("quortest:hello");
        System.out.println("opened " + ((QuorTestProtocol) c).target);
        c.close();
        GenericConnection.register("NoSuchProtocolClass", "nosuch");
        try {
            Connector.open("nosuch:x");
            System.out.println("nosuch opened");
        } catch (ConnectionNotFoundException e) {
            System.out.println("nosuch not found");
        }
        inflate("/data.z");
        inflate("/truncated.z");
        inflate("/broken.z");
    }

    private static void inflate(String name) {
        InputStream in = null;
        try {
            in = new InflateInputStream(ConnectionSupportMain.class.getResourceAsStream(name));
            int sum = 0;
            long total = 0;
            byte[] buffer = new byte[777];
            for (int n; (n = in.read(buffer, 0, buffer.length)) > 0;) {
                for (int i = 0; i < n; i++) {
                    sum = sum * 31 + (buffer[i] & 0xFF);
                }
                total += n;
            }
            System.out.println(name + " " + total + " bytes sum " + Integer.toHexString(sum) + " then "
                               + in.read());
        } catch (IOException e) {
            System.out.println(name + " IOException " + e.getMessage());
        } finally {
            try {
                if (in != null) {
                    in.close();
                }
            } catch (IOException e) {
                System.out.println(name + " close " + e);
            }
        }
    }
}
