import java.io.InputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/**
 * Reads the body of the URL given through HttpConnection once to warm up, then as many
 * times as the second argument says, and prints the size and the best transfer time.
 */
public class DownloadBench {
    public static void main(String[] args) throws Exception {
        int runs = args.length > 1 ? Integer.parseInt(args[1]) : 1;
        long size = download(args[0]);
        long best = Long.MAX_VALUE;
        for (int i = 0; i < runs; i++) {
            long start = System.currentTimeMillis();
            size = download(args[0]);
            best = Math.min(best, System.currentTimeMillis() - start);
        }
        System.out.println("size " + size + " best " + best + " ms");
        // The connection event thread would keep the VM running.
        System.exit(0);
    }

    private static long download(String url) throws Exception {
        HttpConnection c = (HttpConnection) Connector.open(url);
        InputStream in = c.openInputStream();
        byte[] buffer = new byte[65536];
        long total = 0;
        for (int n; (n = in.read(buffer, 0, buffer.length)) > 0;) {
            total += n;
        }
        in.close();
        c.close();
        return total;
    }
}
