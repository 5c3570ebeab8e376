public class Floats {
    static float half = 0.5f;
    static double third = 1.0 / 3.0;

    public static void main(String[] args) {
        float f = 1.5f * 4 + half;
        System.out.println((int) (f * 100));
        double d = third * 3;
        System.out.println(d == 1.0);
        System.out.println((long) (third * 1e15));
        System.out.println((int) 3.99f + " " + (int) -3.99 + " " + (int) 1e20 + " " + (long) -1e30);
        float nan = 0.0f / 0.0f;
        System.out.println((nan != nan) + " " + (nan < 1) + " " + (nan > 1) + " " + (int) nan);
        System.out.println((int) (7.5 % 2.0 * 10) + " " + (int) (-7.5f % 2f * 10));
        double[] ds = { 2.5, -1.25 };
        System.out.println((int) (ds[0] * ds[1] * 100));
        long big = 1L << 53;
        System.out.println((long) (double) (big + 1) == big);
        System.out.println((int) (float) 16777217);
        System.out.println(-0.0 == 0.0);
        System.out.println((int) (1.0f / 3.0f * 3000000));
        edges();
    }

    static int fb(float f) { return Float.floatToIntBits(f); }
    static long db(double d) { return Double.doubleToLongBits(d); }

    // Bit patterns of the hard cases: subnormals, overflow, signed zeros, NaN through
    // every conversion, rounding ties, saturation.
    static void edges() {
        float tiny = Float.MIN_VALUE;
        double dtiny = Double.MIN_VALUE;
        float fnan = Float.intBitsToFloat(0x7fc00001);
        double dnan = Double.longBitsToDouble(0xfff8000000000123L);
        System.out.println(fb(tiny / 2) + " " + fb(tiny * 3 / 2) + " " + fb(-tiny / 4) + " " + fb(tiny + tiny));
        System.out.println(db(dtiny * 0.5) + " " + db(dtiny * 1.5) + " " + db(1e-308 / 1e10) + " " + db(dtiny - dtiny));
        System.out.println(fb((float) 1e39) + " " + fb((float) -1e-46) + " " + fb((float) 1.4e-45) + " " + fb((float) 3.4028235677973366e38));
        System.out.println(db(1e308 * 10) + " " + db(-1e308 * 10) + " " + db(-0.0 * 5) + " " + db(0.0 / -1));
        System.out.println(fb(1.0f / -0.0f) + " " + fb(0.1f + 0.2f) + " " + db(0.1 + 0.2) + " " + db(1.0 / 3.0));
        System.out.println(fb(fnan + 1) + " " + db((double) fnan) + " " + fb((float) dnan) + " " + db(dnan * 0));
        System.out.println((long) 1e19f + " " + (long) -1e19f + " " + (long) fnan + " " + (int) fnan + " " + (long) dnan);
        System.out.println((int) 2147483647.5 + " " + (int) -2147483648.9 + " " + (int) 1e10f + " " + (long) 9.3e18);
        System.out.println(fb((float) 9007199254740993L) + " " + db((double) 9007199254740993L) + " " + fb((float) 0x7fffffffffffffffL)
                           + " " + db((double) -0x7fffffffffffffffL) + " " + fb((float) 16777219) + " " + db((double) -2147483647));
        System.out.println(fb((float) 1.0000000596046448) + " " + fb((float) 1.0000001788139343) + " " + db((double) 1.1f));
        System.out.println((0.0f == -0.0f) + " " + (fnan < fnan) + " " + (fnan >= 1) + " " + !(dnan < 1) + " " + !(dnan > 1)
                           + " " + (dnan == dnan) + " " + (-0.0 < 0.0));
        System.out.println(db(5.5 % -2.0) + " " + db(-0.0 % 1.0) + " " + fb(-7.25f % 2f) + " " + db(1e300 % 3.0));
        float f = 0.5f;
        double d = 0.5;
        for (int i = 0; i < 1000; ++i) {
            f = f * 3.9f * (1.0f - f);
            d = d * 3.9 * (1.0 - d) - (double) f / 1e9;
        }
        System.out.println(fb(f) + " " + db(d) + " " + fb(-f) + " " + db(-d));
    }
}
