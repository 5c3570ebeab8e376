import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.Writer;

/**
 * Shift_JIS and UTF-8 readers and writers: the bytes of a mixed Japanese text, the
 * round trip, reading a byte at a time (lead and trail bytes in separate reads) and
 * into small buffers, and unmappable characters.
 */
public class SjisTest {
    /** ASCII, hiragana, katakana, kanji, half-width katakana, full-width forms, Greek, Cyrillic, symbols. */
    static final String TEXT = "Java ME: \u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 "
        + "\u3042\u3044\u3046\u3048\u304a \u30a2\u30a4\u30a6 \uff71\uff72\uff73\uff9e\uff9f "
        + "\uff21\uff22\uff10\uff11 \u03b1\u03b2\u0393 \u0416\u0436 \u2500\u2502 \u3000\u3001\u3002 "
        + "\u00d7\u00f7 \u2605\u2606 \u4e00\u4e8c\u4e09\u5343\u9ad8\u5f0c";

    static final String KANJI = "\u65e5\u672c\u8a9e\u4e00\u4e8c\u4e09\u5343\u9ad8\u5f0c\u3042\uff71";

    static String hex(byte[] b, int max) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length && i < max; i++) {
            int v = b[i] & 0xff;
            s.append("0123456789abcdef".charAt(v >> 4)).append("0123456789abcdef".charAt(v & 15));
        }
        return s.toString();
    }

    static String codes(String t) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < t.length(); i++) {
            s.append(Integer.toHexString(t.charAt(i))).append(' ');
        }
        return s.toString();
    }

    static byte[] encode(String text, String enc) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(bytes, enc);
        w.write(text);
        w.close();
        return bytes.toByteArray();
    }

    /** Writes one character at a time through write(int). */
    static byte[] encodeByChar(String text, String enc) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(bytes, enc);
        for (int i = 0; i < text.length(); i++) {
            w.write(text.charAt(i));
        }
        w.close();
        return bytes.toByteArray();
    }

    static String decode(Reader r, int chunk) throws IOException {
        StringBuffer s = new StringBuffer();
        char[] buf = new char[chunk];
        int n;
        while ((n = r.read(buf, 0, chunk)) >= 0) {
            for (int i = 0; i < n; i++) {
                s.append(buf[i]);
            }
        }
        return s.toString();
    }

    /** Hands out one byte per read and never says more is available. */
    static class Trickle extends InputStream {
        final byte[] data;
        int at;

        Trickle(byte[] data) {
            this.data = data;
        }

        public int read() {
            return at < data.length ? data[at++] & 0xff : -1;
        }

        public int read(byte[] b, int off, int len) {
            if (len == 0) {
                return 0;
            }
            int c = read();
            if (c < 0) {
                return -1;
            }
            b[off] = (byte) c;
            return 1;
        }
    }

    public static void main(String[] args) throws IOException {
        String[] names = {"SJIS", "Shift_JIS", "UTF-8"};
        for (int k = 0; k < names.length; k++) {
            String enc = names[k];
            byte[] b = encode(TEXT, enc);
            System.out.println(enc + " length " + b.length);
            System.out.println(enc + " bytes " + hex(b, b.length));
            System.out.println(enc + " by char equal: " + hex(encodeByChar(TEXT, enc), 1000).equals(hex(b, 1000)));
            String back = decode(new InputStreamReader(new ByteArrayInputStream(b), enc), 64);
            System.out.println(enc + " round trip: " + back.equals(TEXT));
            String trickled = decode(new InputStreamReader(new Trickle(b), enc), 5);
            System.out.println(enc + " byte by byte: " + trickled.equals(TEXT));
            Reader single = new InputStreamReader(new Trickle(b), enc);
            StringBuffer one = new StringBuffer();
            int c;
            while ((c = single.read()) >= 0) {
                one.append((char) c);
            }
            System.out.println(enc + " read(): " + one.toString().equals(TEXT));
            String small = decode(new InputStreamReader(new ByteArrayInputStream(b), enc), 1);
            System.out.println(enc + " one-char buffer: " + small.equals(TEXT));
        }

        // A long text crosses the converters' internal chunks.
        StringBuffer longText = new StringBuffer();
        for (int i = 0; i < 700; i++) {
            longText.append(KANJI.charAt(i % KANJI.length())).append((char) ('a' + i % 26));
        }
        String lt = longText.toString();
        byte[] lb = encode(lt, "SJIS");
        System.out.println("long text bytes " + lb.length + " " + hex(lb, 24));
        System.out.println("long text back: " + decode(new InputStreamReader(new ByteArrayInputStream(lb), "SJIS"), 1000).equals(lt));

        // Characters without a Shift_JIS code become '?'.
        System.out.println("unmappable: " + hex(encode("a\u00e9b\u0100c\u0e01", "SJIS"), 100));

        // Single-byte decoding: ASCII and half-width katakana.
        byte[] single = {0x41, (byte) 0xb1, (byte) 0xdf, 0x7a};
        System.out.println("single bytes: " + codes(decode(new InputStreamReader(new ByteArrayInputStream(single), "SJIS"), 8)));

        // Names are not case-sensitive.
        System.out.println("lower-case name: " + hex(encode("\u3042", "sjis"), 10) + " " + hex(encode("\u3042", "shift_jis"), 10));
    }
}
