import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/**
 * POSTs a body of the size given (the second argument, in bytes) to the URL through
 * HttpConnection once to warm up, then as many times as the third argument says, and
 * prints the server's answer to the last and the best transfer time. The body is
 * written in 64 KB pieces, as an application writes a file it reads.
 */
public class UploadBench {
    public static void main(String[] args) throws Exception {
        int size = Integer.parseInt(args[1]);
        int runs = args.length > 2 ? Integer.parseInt(args[2]) : 1;
        byte[] piece = new byte[65536];
        for (int i = 0; i < piece.length; i++) {
            piece[i] = (byte) (i * 7 + 3);
        }
        String answer = upload(args[0], piece, size);
        long best = Long.MAX_VALUE;
        for (int i = 0; i < runs; i++) {
            long start = System.currentTimeMillis();
            answer = upload(args[0], piece, size);
            best = Math.min(best, System.currentTimeMillis() - start);
        }
        System.out.println("answer " + answer + " best " + best + " ms");
        // The connection event thread would keep the VM running.
        System.exit(0);
    }

    private static String upload(String url, byte[] piece, int size) throws Exception {
        HttpConnection c = (HttpConnection) Connector.open(url);
        c.setRequestMethod(HttpConnection.POST);
        c.setRequestProperty("Content-Type", "application/octet-stream");
        OutputStream out = c.openOutputStream();
        for (int left = size; left > 0; left -= piece.length) {
            out.write(piece, 0, Math.min(left, piece.length));
        }
        out.close();
        InputStream in = c.openInputStream();
        byte[] buffer = new byte[256];
        StringBuffer answer = new StringBuffer();
        for (int n; (n = in.read(buffer, 0, buffer.length)) > 0;) {
            for (int i = 0; i < n && answer.length() < 16; i++) {
                answer.append((char) (buffer[i] & 0xFF));
            }
        }
        in.close();
        c.close();
        int colon = answer.toString().indexOf(':');
        return colon < 0 ? answer.toString() : answer.toString().substring(0, colon);
    }
}
