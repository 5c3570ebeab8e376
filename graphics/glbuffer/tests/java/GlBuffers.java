import com.quor.opgl.Buffer;

/**
 * Buffer memory under vmrun: sizes, the empty buffer, the 32 MB bound, an explicit
 * finalize, and far more buffers than the heap holds at once, whose memory comes back
 * as they are collected.
 */
public class GlBuffers {
    static class Floats extends Buffer {
        Floats(int n) {
            super(n, 4);
        }

        int where() {
            return address();
        }

        void free() {
            finalize();
        }
    }

    public static void main(String[] args) {
        Floats a = new Floats(16);
        Floats b = new Floats(16);
        System.out.println("capacity " + a.capacity() + ", element " + a.elementSize() + ", has memory "
                + (a.where() != 0) + ", distinct " + (a.where() != b.where()));
        System.out.println("empty buffer memory: " + new Floats(0).where());
        try {
            new Floats(9 * 1024 * 1024);
            System.out.println("36 MB: made");
        } catch (OutOfMemoryError e) {
            System.out.println("36 MB: OutOfMemoryError");
        }
        try {
            new Floats(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("negative: IllegalArgumentException");
        }
        a.free();
        a.free();
        System.out.println("after finalize: " + a.where());
        int made = 0;
        for (int i = 0; i < 400; ++i) {
            Floats f = new Floats(4096);
            made += f.where() != 0 ? 1 : 0;
        }
        System.out.println("16 KB buffers made one after another in a 1 MB heap: " + made);
    }
}
