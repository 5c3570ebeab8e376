package java.io;

/** Collects written bytes in a growing array. */
public class ByteArrayOutputStream extends OutputStream {
    protected byte[] buf;
    protected int count;

    public ByteArrayOutputStream() {
        this(32);
    }

    public ByteArrayOutputStream(int size) {
        if (size < 0) {
            throw new IllegalArgumentException("Negative initial size: " + size);
        }
        buf = new byte[size];
    }

    /** Doubles the array, or more when minimum needs it. */
    private void ensure(int minimum) {
        if (minimum > buf.length) {
            int capacity = buf.length * 2;
            if (capacity < minimum) {
                capacity = minimum;
            }
            byte[] grown = new byte[capacity];
            System.arraycopy(buf, 0, grown, 0, count);
            buf = grown;
        }
    }

    public synchronized void write(int b) {
        ensure(count + 1);
        buf[count++] = (byte) b;
    }

    public synchronized void write(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        ensure(count + len);
        System.arraycopy(b, off, buf, count, len);
        count += len;
    }

    public synchronized void reset() {
        count = 0;
    }

    public synchronized byte[] toByteArray() {
        byte[] copy = new byte[count];
        System.arraycopy(buf, 0, copy, 0, count);
        return copy;
    }

    public int size() {
        return count;
    }

    /** The bytes as characters, each byte one ISO 8859-1 character. */
    public String toString() {
        char[] chars = new char[count];
        for (int i = 0; i < count; i++) {
            chars[i] = (char) (buf[i] & 0xff);
        }
        return new String(chars);
    }

    public synchronized void close() throws IOException {
    }
}
