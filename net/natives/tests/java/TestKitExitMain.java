import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.StreamConnection;

import com.ombrel.io.GenericConnection;

/**
 * A test-kit run in small: "socket" goes to the kit's protocol class (as the VM host
 * registers it for a kit run), a socket to the test's echo peer works through it, and the
 * kit's exit ends the VM at once while another thread still runs.
 */
public class TestKitExitMain {
    public static void main(String[] args) throws Exception {
        System.out.println("registered " + GenericConnection.register("com.ombrel.tck.socket2http.Protocol", "socket"));
        StreamConnection c = (StreamConnection) Connector.open("socket://127.0.0.1:" + args[0]);
        OutputStream out = c.openOutputStream();
        InputStream in = c.openInputStream();
        out.write("kit".getBytes());
        out.flush();
        byte[] back = new byte[3];
        int n = 0;
        while (n < 3) {
            int got = in.read(back, n, 3 - n);
            if (got < 0) {
                break;
            }
            n += got;
        }
        System.out.println("echo " + new String(back, 0, n));
        c.close();
        Thread sleeper = new Thread() {
            public void run() {
                try {
                    Thread.sleep(600000);
                } catch (InterruptedException e) {
                }
                System.out.println("sleeper woke");
            }
        };
        sleeper.start();
        System.out.println("exiting");
        com.ombrel.tck.socket2http.Protocol.exit();
        throw new RuntimeException("exit returned");
    }
}
