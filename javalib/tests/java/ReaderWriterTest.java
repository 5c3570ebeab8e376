import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.UnsupportedEncodingException;
import java.io.Writer;

/** Round trips through the UTF-8 and ISO 8859-1 readers and writers. */
public class ReaderWriterTest {
    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(Integer.toHexString((b[i] & 0xff) | 0x100).substring(1));
        }
        return s.toString();
    }

    static String codes(String s) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < s.length(); i++) {
            b.append(Integer.toHexString(s.charAt(i))).append(' ');
        }
        return b.toString();
    }

    static byte[] encode(String s, String enc) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(bytes, enc);
        w.write(s);
        w.close();
        return bytes.toByteArray();
    }

    static String decode(byte[] b, String enc) throws IOException {
        Reader r = new InputStreamReader(new ByteArrayInputStream(b), enc);
        StringBuffer s = new StringBuffer();
        char[] buf = new char[3];
        int n;
        while ((n = r.read(buf, 0, buf.length)) > 0) {
            for (int i = 0; i < n; i++) {
                s.append(buf[i]);
            }
        }
        r.close();
        return s.toString();
    }

    public static void main(String[] args) throws IOException {
        String[] texts = {"", "plain ASCII", "h\u00e9llo \u65e5\u672c\u8a9e", "\ud83d\ude00 smile", "a\ud800b", "\udc00x", "end\ud83d"};
        String[] encodings = {"UTF-8", "ISO-8859-1"};
        for (int e = 0; e < encodings.length; e++) {
            for (int i = 0; i < texts.length; i++) {
                byte[] b = encode(texts[i], encodings[e]);
                System.out.println(encodings[e] + " " + hex(b) + " -> " + codes(decode(b, encodings[e])));
            }
        }
        byte[][] bad = {{(byte) 0xc3}, {(byte) 0xe6, (byte) 0x97, 0x41}, {(byte) 0xc0, (byte) 0x80},
            {(byte) 0xf0, (byte) 0x9f, 0x41, 0x42}, {(byte) 0x80, 0x41}, {(byte) 0xf5, 0x41}, {(byte) 0xe0, (byte) 0x80, (byte) 0x80}};
        for (int i = 0; i < bad.length; i++) {
            System.out.println("UTF-8 " + hex(bad[i]) + " -> " + codes(decode(bad[i], "UTF-8")));
        }
        Reader r = new InputStreamReader(new ByteArrayInputStream(encode("abcdef", "UTF-8")), "UTF-8");
        System.out.println((char) r.read() + " " + r.skip(2) + " " + (char) r.read() + " " + r.ready() + " " + r.markSupported());
        r.close();
        try {
            r.read();
        } catch (IOException e) {
            System.out.println("read after close: " + e.getMessage());
        }
        try {
            new InputStreamReader(new ByteArrayInputStream(new byte[0]), "NO-SUCH-ENCODING");
        } catch (UnsupportedEncodingException e) {
            System.out.println("UnsupportedEncodingException " + e.getMessage());
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(bytes, "UTF-8");
        w.write('x');
        w.write("hello", 1, 3);
        w.write(new char[] {'\u00e9', '!'});
        w.flush();
        System.out.println(hex(bytes.toByteArray()));
    }
}
