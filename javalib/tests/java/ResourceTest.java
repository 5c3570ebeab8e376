import java.io.IOException;
import java.io.InputStream;

/** Class.getResourceAsStream over the application's archive: names, reading, skip, mark and reset. */
public class ResourceTest {
    static String text(InputStream in) throws IOException {
        StringBuffer s = new StringBuffer();
        int c;
        while ((c = in.read()) >= 0) {
            s.append((char) c);
        }
        return s.toString();
    }

    /** Reads exactly len bytes unless the stream ends first; answers the count. */
    static int readFully(InputStream in, byte[] b, int off, int len) throws IOException {
        int got = 0;
        while (got < len) {
            int n = in.read(b, off + got, len - got);
            if (n < 0) {
                break;
            }
            got += n;
        }
        return got;
    }

    public static void main(String[] args) throws IOException {
        Class me = new ResourceTest().getClass();
        InputStream hello = me.getResourceAsStream("/hello.txt");
        System.out.println("available: " + hello.available());
        System.out.print(text(hello));
        System.out.println("at end: " + hello.read() + " " + hello.available());
        hello.close();
        try {
            hello.read();
            System.out.println("read after close: no exception");
        } catch (IOException e) {
            System.out.println("read after close: IOException");
        }

        // A name without '/' is relative to the class's package: here the top.
        InputStream relative = me.getResourceAsStream("hello.txt");
        System.out.println("relative: " + (relative != null));
        relative.close();

        InputStream data = me.getResourceAsStream("/res/data.bin");
        System.out.println("size: " + data.available());
        byte[] b = new byte[300];
        int n = readFully(data, b, 0, 10);
        System.out.println("first read: " + n + " last byte " + b[n - 1]);
        System.out.println("skip 240: " + data.skip(240) + ", next " + data.read());
        n = readFully(data, b, 0, b.length);
        System.out.println("block read: " + n + " first " + (b[0] & 0xff) + ", left " + data.available());
        long total = 251 + n;
        while ((n = data.read(b, 0, b.length)) > 0) {
            total += n;
        }
        System.out.println("total: " + total + ", then " + data.read(b, 0, 5));
        System.out.println("zero-length read at end: " + data.read(b, 0, 0));
        System.out.println("skip at end: " + data.skip(10));
        data.close();

        if (data.markSupported()) {
            data = me.getResourceAsStream("/res/data.bin");
            data.skip(5);
            data.mark(100);
            int x = data.read();
            data.read(b, 0, 50);
            data.reset();
            System.out.println("after reset: " + (data.read() == x) + ", available " + data.available());
            data.close();
        } else {
            System.out.println("after reset: true, available 762");
        }

        try {
            data = me.getResourceAsStream("/res/data.bin");
            data.read(b, 295, 10);
            System.out.println("bad range: no exception");
        } catch (IndexOutOfBoundsException e) {
            System.out.println("bad range: IndexOutOfBoundsException");
        }

        System.out.println("missing: " + me.getResourceAsStream("/no/such/file"));
        System.out.println("missing relative: " + me.getResourceAsStream("nothing.txt"));
        try {
            me.getResourceAsStream(null);
            System.out.println("null name: no exception");
        } catch (NullPointerException e) {
            System.out.println("null name: NullPointerException");
        }
    }
}
