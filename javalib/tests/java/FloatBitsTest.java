/** Float and Double bit conversions and the Math natives, printed as bit patterns. */
public class FloatBitsTest {
    static long seed = 0x2545F4914F6CDD1DL;

    static long next() {
        seed ^= seed << 13;
        seed ^= seed >>> 7;
        seed ^= seed << 17;
        return seed;
    }

    static String bits(float f) {
        return Integer.toHexString(Float.floatToIntBits(f));
    }

    static String bits(double d) {
        return Long.toString(Double.doubleToLongBits(d), 16);
    }

    static void math(String name, double x, double r) {
        System.out.println(name + "(" + bits(x) + ") = " + bits(r));
    }

    public static void main(String[] args) {
        float zero = 0.0f;
        int[] floatPatterns = {0, 0x80000000, 1, 0x807fffff, 0x7f7fffff, 0x7f800000, 0xff800000,
            0x7f800001, 0x7fbfffff, 0x7fc00000, 0xffc00001, 0xffffffff, 0x3f800000, 0x00800000};
        for (int i = 0; i < floatPatterns.length; i++) {
            float f = Float.intBitsToFloat(floatPatterns[i]);
            System.out.println("float " + Integer.toHexString(floatPatterns[i]) + " -> " + bits(f)
                + " nan " + Float.isNaN(f) + " inf " + Float.isInfinite(f) + " int " + (int) f
                + " long " + (long) f + " hash " + new Float(f).hashCode());
        }
        long[] doublePatterns = {0L, 0x8000000000000000L, 1L, 0x000fffffffffffffL, 0x7fefffffffffffffL,
            0x7ff0000000000000L, 0xfff0000000000000L, 0x7ff0000000000001L, 0x7ff8000000000000L,
            0xfff8000000000001L, -1L, 0x3ff0000000000000L, 0x0010000000000000L};
        for (int i = 0; i < doublePatterns.length; i++) {
            double d = Double.longBitsToDouble(doublePatterns[i]);
            System.out.println("double " + Long.toString(doublePatterns[i], 16) + " -> " + bits(d)
                + " nan " + Double.isNaN(d) + " inf " + Double.isInfinite(d) + " int " + (int) d
                + " long " + (long) d + " hash " + new Double(d).hashCode());
        }
        System.out.println("0/0 " + bits(zero / zero) + " sqrt(-1) " + bits(Math.sqrt(-1.0))
            + " inf-inf " + bits(Double.POSITIVE_INFINITY - Double.POSITIVE_INFINITY));
        System.out.println("constants " + bits(Float.MAX_VALUE) + " " + bits(Float.MIN_VALUE) + " "
            + bits(Float.NaN) + " " + bits(Double.MAX_VALUE) + " " + bits(Double.MIN_VALUE) + " "
            + bits(Double.NaN) + " " + bits(Double.NEGATIVE_INFINITY) + " " + bits(Math.E) + " " + bits(Math.PI));

        // Every non-NaN pattern survives the round trip; every NaN comes back canonical.
        int floatMismatch = 0;
        int doubleMismatch = 0;
        int nans = 0;
        for (int i = 0; i < 20000; i++) {
            long r = next();
            int fb = (int) r;
            if ((i & 7) == 0) {
                fb |= 0x7f800000;
            }
            int fo = Float.floatToIntBits(Float.intBitsToFloat(fb));
            boolean fnan = (fb & 0x7fffffff) > 0x7f800000;
            if (fnan) {
                nans++;
            }
            if (fo != (fnan ? 0x7fc00000 : fb)) {
                floatMismatch++;
            }
            long db = next();
            if ((i & 7) == 1) {
                db |= 0x7ff0000000000000L;
            }
            long dout = Double.doubleToLongBits(Double.longBitsToDouble(db));
            boolean dnan = (db & 0x7fffffffffffffffL) > 0x7ff0000000000000L;
            if (dout != (dnan ? 0x7ff8000000000000L : db)) {
                doubleMismatch++;
            }
        }
        System.out.println("round trips: float mismatches " + floatMismatch + ", double mismatches "
            + doubleMismatch + ", float NaNs " + nans);

        Float nanBox = new Float(zero / zero);
        System.out.println("equals: NaN " + nanBox.equals(new Float(Float.intBitsToFloat(0x7f800001)))
            + " zeros " + new Float(0.0f).equals(new Float(-0.0f)) + " double zeros "
            + new Double(0.0).equals(new Double(-0.0)) + " same " + new Double(2.5).equals(new Double(2.5))
            + " other type " + new Double(1.0).equals(new Float(1.0f)));

        double[] rounding = {-0.5, 0.2, -0.0, 0.0, 1e300, -1e300, 0.5, -1.5, 2.5, 4503599627370495.5,
            -4503599627370495.5, 4503599627370497.0, Double.MIN_VALUE, -Double.MIN_VALUE, 0.9999999999999999,
            Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN};
        for (int i = 0; i < rounding.length; i++) {
            double x = rounding[i];
            System.out.println("round " + bits(x) + ": ceil " + bits(Math.ceil(x)) + " floor " + bits(Math.floor(x))
                + " abs " + bits(Math.abs(x)) + " absf " + bits(Math.abs((float) x)));
        }
        double[] roots = {2.0, -0.0, 0.0, -1.0, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MIN_VALUE,
            Double.MAX_VALUE, 1e-310, 0.25, 3.0, 1e10};
        for (int i = 0; i < roots.length; i++) {
            math("sqrt", roots[i], Math.sqrt(roots[i]));
        }
        // Arguments where the desktop JVM's Math equals its StrictMath (fdlibm).
        double[] angles = {0.0, -0.0, Math.PI, Math.PI / 2, 1e-30, 0.5, -0.75, 1.0, 2.0, 3.0, 10.0, 100.0,
            1e300, Double.POSITIVE_INFINITY, Double.NaN, 0.7853981633974483, 1e-9};
        for (int i = 0; i < angles.length; i++) {
            double x = angles[i];
            System.out.println("trig " + bits(x) + ": sin " + bits(Math.sin(x)) + " cos " + bits(Math.cos(x))
                + " tan " + bits(Math.tan(x)));
        }
        System.out.println("large argument: sin " + bits(Math.sin(1e22)) + " cos " + bits(Math.cos(1e22)));
        double[] degrees = {0.0, 90.0, 180.0, -45.0, 1e-300, 1e300, 359.5, 33.3};
        for (int i = 0; i < degrees.length; i++) {
            System.out.println("angle " + bits(degrees[i]) + ": rad " + bits(Math.toRadians(degrees[i]))
                + " deg " + bits(Math.toDegrees(degrees[i])));
        }
        float[][] fpairs = {{1.0f, 2.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {zero / zero, 1.0f}, {1.0f, zero / zero},
            {-1.0f, Float.NEGATIVE_INFINITY}};
        for (int i = 0; i < fpairs.length; i++) {
            float a = fpairs[i][0];
            float b = fpairs[i][1];
            System.out.println("float max/min " + bits(a) + " " + bits(b) + ": " + bits(Math.max(a, b)) + " "
                + bits(Math.min(a, b)));
            double da = a;
            double db = b;
            System.out.println("double max/min " + bits(da) + " " + bits(db) + ": " + bits(Math.max(da, db)) + " "
                + bits(Math.min(da, db)));
        }
    }
}
