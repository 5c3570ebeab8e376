import java.io.InputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/** Reads the body of the URL given through HttpConnection and prints its size and time. */
public class DownloadBench {
    public static void main(String[] args) throws Exception {
        long start = System.currentTimeMillis();
        HttpConnection c = (HttpConnection) Connector.open(args[0]);
        InputStream in = c.openInputStream();
        byte[] buffer = new byte[65536];
        long total = 0;
        for (int n; (n = in.read(buffer, 0, buffer.length)) > 0;) {
            total += n;
        }
        in.close();
        c.close();
        System.out.println("size " + total + " in " + (System.currentTimeMillis() - start) + " ms");
        // The connection event thread would keep the VM running.
        System.exit(0);
    }
}
