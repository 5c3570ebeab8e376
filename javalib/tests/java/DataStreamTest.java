import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.OutputStream;
import java.io.UTFDataFormatException;

/** Data streams: primitive values, modified UTF-8, its length limit and malformed input. */
public class DataStreamTest {
    /** Counts the bytes written and keeps none. */
    static class Counter extends OutputStream {
        int count;

        public void write(int b) {
            count++;
        }

        public void write(byte[] b, int off, int len) {
            count += len;
        }
    }

    /** The console's encodings differ between the two runs: non-ASCII characters as '?'. */
    static String ascii(String s) {
        char[] c = s.toCharArray();
        for (int i = 0; i < c.length; i++) {
            if (c[i] > 127) {
                c[i] = '?';
            }
        }
        return new String(c);
    }

    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(Integer.toHexString((b[i] & 0xff) | 0x100).substring(1));
        }
        return s.toString();
    }

    static void readBack(byte[] b) {
        try {
            String s = new DataInputStream(new ByteArrayInputStream(b)).readUTF();
            StringBuffer codes = new StringBuffer();
            for (int i = 0; i < s.length(); i++) {
                codes.append(Integer.toHexString(s.charAt(i))).append(' ');
            }
            System.out.println(hex(b) + " -> " + codes);
        } catch (UTFDataFormatException e) {
            System.out.println(hex(b) + " -> UTFDataFormatException " + e.getMessage());
        } catch (EOFException e) {
            System.out.println(hex(b) + " -> EOFException");
        } catch (IOException e) {
            System.out.println(hex(b) + " -> IOException");
        }
    }

    public static void main(String[] args) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(0);
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeBoolean(true);
        out.writeBoolean(false);
        out.writeByte(300);
        out.writeShort(-2);
        out.writeChar(0x12345);
        out.writeInt(Integer.MIN_VALUE);
        out.writeLong(Long.MIN_VALUE + 3);
        out.writeChars("h\u3042");
        out.writeUTF("");
        out.writeUTF("abc\u0000\u0080\u07ff\u0800\uffff\ud83d\ude00");
        out.flush();
        byte[] all = bytes.toByteArray();
        System.out.println(bytes.size() + " " + hex(all));
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(all));
        System.out.println(in.readBoolean() + " " + in.readBoolean() + " " + in.readByte() + " " + in.readShort()
            + " " + (int) in.readChar() + " " + in.readInt() + " " + in.readLong() + " " + (int) in.readChar()
            + " " + (int) in.readChar() + " [" + in.readUTF() + "] " + in.readUTF().length() + " " + in.available());
        try {
            in.readInt();
        } catch (EOFException e) {
            System.out.println("readInt at end: EOFException");
        }
        in = new DataInputStream(new ByteArrayInputStream(all));
        System.out.println(in.skipBytes(3) + " " + in.readUnsignedByte() + " " + in.readUnsignedShort());
        byte[] part = new byte[4];
        in.readFully(part);
        System.out.println(hex(part));
        try {
            in.readFully(new byte[100]);
        } catch (EOFException e) {
            System.out.println("readFully past end: EOFException");
        }

        char[] big = new char[21846];
        for (int i = 0; i < big.length; i++) {
            big[i] = '\u3042';
        }
        big[big.length - 1] = 'a';
        Counter counter = new Counter();
        DataOutputStream counted = new DataOutputStream(counter);
        counted.writeUTF(new String(big, 0, 21845));
        System.out.println("21845 three-byte characters: " + counter.count + " bytes");
        counter.count = 0;
        try {
            counted.writeUTF(new String(big));
        } catch (UTFDataFormatException e) {
            System.out.println("UTFDataFormatException " + ascii(e.getMessage()) + " written " + counter.count);
        }

        byte[][] bad = {{0, 2, (byte) 0xc3}, {0, 2, (byte) 0xc3, 0x41}, {0, 3, (byte) 0xe3, (byte) 0x81, 0x41},
            {0, 1, (byte) 0x80}, {0, 1, (byte) 0xf0}, {0, 5, 0x41}, {0, 4, 0x41, (byte) 0xe3, (byte) 0x81, (byte) 0x82},
            {0, 2, (byte) 0xc0, (byte) 0x80}, {1}};
        for (int i = 0; i < bad.length; i++) {
            readBack(bad[i]);
        }

        ByteArrayInputStream bin = new ByteArrayInputStream(all, 3, 100);
        byte[] buf = new byte[20];
        bin.mark(0);
        System.out.println(bin.read(buf, 2, 5) + " " + bin.skip(3) + " " + bin.available() + " " + bin.read(buf, 0, 0));
        bin.reset();
        System.out.println(bin.read() + " " + bin.skip(-4) + " " + bin.markSupported() + " " + hex(buf));
        try {
            new ByteArrayOutputStream(-2);
        } catch (IllegalArgumentException e) {
            System.out.println("new ByteArrayOutputStream(-2): " + e.getMessage());
        }

        // Floats and doubles travel as their bits; NaN is written in its canonical form.
        ByteArrayOutputStream fb = new ByteArrayOutputStream();
        DataOutputStream fout = new DataOutputStream(fb);
        float[] fs = {0.0f, -0.0f, 1.5f, -3.25e-7f, Float.MAX_VALUE, Float.MIN_VALUE, Float.NaN,
            Float.POSITIVE_INFINITY, Float.intBitsToFloat(0x7fc12345)};
        double[] ds = {0.0, -0.0, 0.1, -1.0e300, Double.MIN_VALUE, Double.NaN, Double.NEGATIVE_INFINITY,
            Double.longBitsToDouble(0x7ff8000000000abcL)};
        for (int i = 0; i < fs.length; i++) {
            fout.writeFloat(fs[i]);
        }
        for (int i = 0; i < ds.length; i++) {
            fout.writeDouble(ds[i]);
        }
        fout.close();
        byte[] fbytes = fb.toByteArray();
        System.out.println("floats and doubles: " + fbytes.length + " " + hex(fbytes));
        DataInputStream fin = new DataInputStream(new ByteArrayInputStream(fbytes));
        StringBuffer back = new StringBuffer();
        for (int i = 0; i < fs.length; i++) {
            back.append(fin.readFloat()).append(' ');
        }
        for (int i = 0; i < ds.length; i++) {
            back.append(fin.readDouble()).append(' ');
        }
        System.out.println(back.toString());
        try {
            fin.readFloat();
        } catch (EOFException e) {
            System.out.println("readFloat at the end: EOFException");
        }
        System.out.print(1.25f);
        System.out.print(' ');
        System.out.println(-2.5e-3);
        System.out.println(Float.NaN);
    }
}