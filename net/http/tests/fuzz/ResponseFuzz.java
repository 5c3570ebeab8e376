import java.io.IOException;
import java.util.Random;

import com.ombrel.io.j2me.http.ByteSource;
import com.ombrel.io.j2me.http.HttpResponse;

/**
 * Feeds the response parser mutated responses (bytes flipped, cut, repeated; framing
 * lines replaced by hostile ones) in pieces of random sizes. The parser may only answer
 * with its data or an IOException, must never hand out more body bytes than it was given,
 * and must end. Arguments: iterations, seed.
 */
public class ResponseFuzz {
    private static final String[] SEEDS = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\nT: v\r\n\r\n",
        "HTTP/1.0 404 Not Found\r\nX: y\r\n\r\nrest of the body until the end",
        "HTTP/1.1 204 No Content\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
            + "Link: </a.css>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\nHTTP/1.1 200 OK\r\n\r\nnot http",
    };
    private static final String[] HOSTILE = {
        "Content-Length: -1\r\n", "Content-Length: 99999999999999999999\r\n", "Content-Length: 1e3\r\n",
        "Transfer-Encoding: chunked\r\n", "ffffffff\r\n", "fffffffff\r\n", "-5\r\n", "zz\r\n", "\r\n",
        "HTTP/1.1 2000 OK\r\n", "HTTP/1.1 20\r\n", "HTTP/x.y 200 OK\r\n", ":\r\n", "NoColon\r\n",
        "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 103 Early Hints\r\n", "HTTP/1.1 101 Switching Protocols\r\n",
    };

    public static void main(String[] args) throws Exception {
        int iterations = Integer.parseInt(args[0]);
        Random random = new Random(Long.parseLong(args[1]));
        int refused = 0;
        for (int i = 0; i < iterations; i++) {
            byte[] input = mutate(SEEDS[random.nextInt(SEEDS.length)].getBytes("ISO-8859-1"), random);
            try {
                parse(input, random);
            } catch (IOException e) {
                refused++;
            }
        }
        // A long line and many fields must be refused, not taken.
        StringBuffer longLine = new StringBuffer("HTTP/1.1 200 OK\r\nX: ");
        for (int i = 0; i < HttpResponse.MAX_LINE + 10; i++) longLine.append('a');
        expectRefused(longLine.append("\r\n\r\n").toString().getBytes("ISO-8859-1"), random);
        StringBuffer fields = new StringBuffer("HTTP/1.1 200 OK\r\n");
        for (int i = 0; i <= HttpResponse.MAX_FIELDS; i++) fields.append("X: y\r\n");
        expectRefused(fields.append("\r\n").toString().getBytes("ISO-8859-1"), random);
        // So must a server that never stops sending interim answers.
        StringBuffer interims = new StringBuffer();
        for (int i = 0; i <= HttpResponse.MAX_INTERIM; i++) interims.append("HTTP/1.1 100 Continue\r\n\r\n");
        expectRefused(interims.append(SEEDS[0]).toString().getBytes("ISO-8859-1"), random);
        System.out.println("fuzz: " + iterations + " responses, " + refused + " refused, no other failure");
    }

    private static void expectRefused(byte[] input, Random random) throws Exception {
        try {
            parse(input, random);
        } catch (IOException e) {
            return;
        }
        throw new Exception("accepted a response beyond the limits");
    }

    private static void parse(final byte[] input, final Random random) throws IOException {
        ByteSource source = new ByteSource() {
            private int at;

            public int read(byte[] buffer, int offset, int length) {
                if (at >= input.length) {
                    return 0;  // the engine's end of stream
                }
                int n = Math.min(length, 1 + random.nextInt(Math.min(64, input.length - at)));
                System.arraycopy(input, at, buffer, offset, n);
                at += n;
                return n;
            }
        };
        final int[] end = {0};
        HttpResponse response = new HttpResponse(new ByteSource() {
            public int read(byte[] buffer, int offset, int length) throws IOException {
                int n = ((ByteSource) source).read(buffer, offset, length);
                return n == 0 ? -1 : n;
            }
        }, random.nextInt(8) == 0);
        response.getHeaderField("Content-Type");
        // Now and then reads large enough to go past the parser's buffer.
        byte[] body = new byte[random.nextInt(4) == 0 ? 8192 + random.nextInt(100) : 1 + random.nextInt(100)];
        long total = 0;
        for (int n; (n = response.readBody(body, 0, body.length)) >= 0;) {
            if (n == 0 || n > body.length) {
                throw new IllegalStateException("read answered " + n);
            }
            total += n;
            if (total > input.length) {
                throw new IllegalStateException("more body than input");
            }
        }
    }

    private static byte[] mutate(byte[] seed, Random random) {
        byte[] data = seed;
        int steps = 1 + random.nextInt(4);
        for (int s = 0; s < steps; s++) {
            switch (random.nextInt(5)) {
                case 0:
                    data = data.clone();
                    if (data.length > 0) data[random.nextInt(data.length)] = (byte) random.nextInt(256);
                    break;
                case 1:
                    data = cut(data, random.nextInt(data.length + 1));
                    break;
                case 2:
                    data = insert(data, random.nextInt(data.length + 1), HOSTILE[random.nextInt(HOSTILE.length)]);
                    break;
                case 3:
                    data = insert(data, random.nextInt(data.length + 1), new String(data, 0, random.nextInt(data.length + 1)));
                    break;
                default:
                    break;
            }
        }
        return data;
    }

    private static byte[] cut(byte[] data, int length) {
        byte[] out = new byte[length];
        System.arraycopy(data, 0, out, 0, length);
        return out;
    }

    private static byte[] insert(byte[] data, int at, String text) {
        byte[] piece = text.getBytes();
        byte[] out = new byte[data.length + piece.length];
        System.arraycopy(data, 0, out, 0, at);
        System.arraycopy(piece, 0, out, at, piece.length);
        System.arraycopy(data, at, out, at + piece.length, data.length - at);
        return out;
    }
}
