import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.UnsupportedEncodingException;
import java.io.Writer;
import com.ombrel.util.i18n.SJIS_Reader;
import com.ombrel.util.i18n.SJIS_Writer;

/**
 * The handset's own encoding rules: the default encoding, encoding names through the
 * system properties, the Shift_JIS mapping's own choices and malformed input.
 */
public class EncodingTest {
    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            int v = b[i] & 0xff;
            s.append("0123456789abcdef".charAt(v >> 4)).append("0123456789abcdef".charAt(v & 15));
        }
        return s.toString();
    }

    static String codes(String t) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < t.length(); i++) {
            if (i > 0) {
                s.append(' ');
            }
            s.append(Integer.toHexString(t.charAt(i)));
        }
        return s.toString();
    }

    static byte[] encode(String text, String enc) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        Writer w = enc == null ? new OutputStreamWriter(bytes) : new OutputStreamWriter(bytes, enc);
        w.write(text);
        w.close();
        return bytes.toByteArray();
    }

    static String decode(byte[] b, String enc) throws IOException {
        Reader r = enc == null ? new InputStreamReader(new ByteArrayInputStream(b))
            : new InputStreamReader(new ByteArrayInputStream(b), enc);
        StringBuffer s = new StringBuffer();
        int c;
        while ((c = r.read()) >= 0) {
            s.append((char) c);
        }
        return s.toString();
    }

    static void name(String enc) {
        try {
            System.out.println(enc + ": " + hex(encode("A\u00e9\u3042", enc)));
        } catch (UnsupportedEncodingException e) {
            System.out.println(enc + ": UnsupportedEncodingException " + e.getMessage());
        } catch (IOException e) {
            System.out.println(enc + ": IOException");
        }
    }

    public static void main(String[] args) throws IOException {
        // Without an answer of the platform the default is ISO 8859-1.
        System.out.println("microedition.encoding " + System.getProperty("microedition.encoding"));
        System.out.println("default writer: " + hex(encode("A\u00e9\u3042", null)));
        System.out.println("default reader: " + codes(decode(new byte[] {0x41, (byte) 0xe9, (byte) 0x82, (byte) 0xa0}, null)));

        // Names: the internal names directly, the others through the property table.
        String[] names = {"SJIS", "Shift_JIS", "shift-jis", "UTF8", "UTF_8", "utf-8", "ISO8859_1", "ISO-8859-1",
            "latin1", "8859_1", "ISO8859_2", "EUC_JP", "", "SJIS "};
        for (int i = 0; i < names.length; i++) {
            name(names[i]);
        }
        try {
            new InputStreamReader(new ByteArrayInputStream(new byte[0]), null);
            System.out.println("null name: no exception");
        } catch (NullPointerException e) {
            System.out.println("null name: NullPointerException");
        }

        // The Shift_JIS mapping's own choices.
        System.out.println("yen and overline: " + hex(encode("\u00a5\u203e\\~", "SJIS")));
        System.out.println("wave dash both ways: " + hex(encode("\u301c\uff5e", "SJIS")) + " -> "
            + codes(decode(new byte[] {(byte) 0x81, 0x60}, "SJIS")));
        System.out.println("row 13: " + codes(decode(new byte[] {(byte) 0x87, 0x40, (byte) 0x87, (byte) 0x90}, "SJIS"))
            + " encodes " + hex(encode("\u2460\u2252", "SJIS")));
        System.out.println("pictogram: " + hex(encode("\ue001\ue501", "SJIS")) + " -> "
            + codes(decode(new byte[] {(byte) 0xf9, 0x41, (byte) 0xfb, (byte) 0xa1}, "SJIS")));
        System.out.println("unmapped private use: " + hex(encode("\ue000\ue05b", "SJIS")));
        System.out.println("IBM extension: " + codes(decode(new byte[] {(byte) 0xfa, 0x40, (byte) 0xed, 0x40}, "SJIS")));

        // Malformed input: a bad pair takes both bytes, a lone lead byte at the end gives U+FFFD.
        System.out.println("lead and line feed: " + codes(decode(new byte[] {(byte) 0x82, 0x0a, 0x58}, "SJIS")));
        System.out.println("bad single bytes: " + codes(decode(new byte[] {(byte) 0x80, (byte) 0xa0, (byte) 0xfd, 0x41}, "SJIS")));
        System.out.println("lead at the end: " + codes(decode(new byte[] {0x41, (byte) 0x82}, "SJIS")));
        System.out.println("lone surrogate: " + hex(encode("a\ud800b", "SJIS")));

        // sizeOf of the converters, and what a bad range gives.
        char[] chars = "a\u3042\uff71\u00e9".toCharArray();
        byte[] bytes = {0x41, (byte) 0x82, (byte) 0xa0, (byte) 0xb1, (byte) 0x82};
        SJIS_Writer w = new SJIS_Writer();
        SJIS_Reader r = new SJIS_Reader();
        System.out.println("writer sizeOf: " + w.sizeOf(chars, 0, 4) + " " + w.sizeOf(chars, 1, 1) + " "
            + w.sizeOf(chars, 0, 0) + " " + w.sizeOf(chars, 3, 5) + " " + w.sizeOf(chars, -1, 2) + " " + w.sizeOf(null, 0, 1));
        System.out.println("reader sizeOf: " + r.sizeOf(bytes, 0, 5) + " " + r.sizeOf(bytes, 1, 2) + " "
            + r.sizeOf(bytes, 0, 0) + " " + r.sizeOf(bytes, 4, 2) + " " + r.sizeOf(null, 0, 1));

        // Helper conversions of whole arrays.
        char[] back = com.sun.cldc.i18n.Helper.byteToCharArray(new byte[] {0x30, (byte) 0x82, (byte) 0xa0, 0x31}, 0, 4, "SJIS");
        System.out.println("byteToCharArray: " + codes(new String(back)));
        byte[] out = com.sun.cldc.i18n.Helper.charToByteArray("x\u3044y".toCharArray(), 0, 3, "Shift_JIS");
        System.out.println("charToByteArray: " + hex(out));
    }
}
