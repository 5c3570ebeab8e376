// An uncaught exception whose backtrace names an offset behind three filler bytes:
// iconst_0; istore 4 leaves a nop, iload 4; iload 5; if_icmpge leaves a nop2.
public class Offsets {
    static void fail(int a, int b) {
        int c = a + b;
        int d = c;
        int e = 0;
        int f = d;
        if (e < f) e = f;
        throw new IllegalStateException("at " + e);
    }

    public static void main(String[] args) {
        System.out.println("start");
        fail(1, 2);
    }
}
