/** Decimal text of float and double values and parsing it back, digit for digit as the desktop JVM. */
public class FloatTextTest {
    static long seed = 0x9E3779B97F4A7C15L;

    static long next() {
        seed ^= seed << 13;
        seed ^= seed >>> 7;
        seed ^= seed << 17;
        return seed;
    }

    static void show(double d) {
        String s = Double.toString(d);
        double back = Double.parseDouble(s);
        System.out.println(s + (Double.doubleToLongBits(back) == Double.doubleToLongBits(d) ? "" : " PARSES AS " + back));
    }

    static void show(float f) {
        String s = Float.toString(f);
        float back = Float.parseFloat(s);
        System.out.println(s + "f" + (Float.floatToIntBits(back) == Float.floatToIntBits(f) ? "" : " PARSES AS " + back));
    }

    static double up(double d) {
        return Double.longBitsToDouble(Double.doubleToLongBits(d) + 1);
    }

    static double down(double d) {
        return Double.longBitsToDouble(Double.doubleToLongBits(d) - 1);
    }

    static float up(float f) {
        return Float.intBitsToFloat(Float.floatToIntBits(f) + 1);
    }

    static float down(float f) {
        return Float.intBitsToFloat(Float.floatToIntBits(f) - 1);
    }

    static void parse(String s) {
        String d;
        String f;
        try {
            d = Long.toString(Double.doubleToLongBits(Double.parseDouble(s)), 16);
        } catch (RuntimeException e) {
            d = e.getClass().getName() + ": " + e.getMessage();
        }
        try {
            f = Integer.toHexString(Float.floatToIntBits(Float.valueOf(s).floatValue()));
        } catch (RuntimeException e) {
            f = e.getClass().getName() + ": " + e.getMessage();
        }
        System.out.println("parse \"" + s + "\": " + d + " / " + f);
    }

    public static void main(String[] args) {
        double[] doubles = {0.0, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MIN_VALUE,
            Double.MAX_VALUE, Double.longBitsToDouble(0x0010000000000000L), Double.longBitsToDouble(0x000fffffffffffffL),
            1e7, 1e-3, 9999999.999999998, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 100.0, 123456.789, 1e23, 2e23, 8.41e21,
            5e-324, 1e-323, 4503599627370496.0, 9007199254740993.0, 1152921504606846976.0, 9.223372036854776e18,
            1e22, 1e21, 1.7976931348623157e308 / 3, Math.PI, Math.E, -1.5, 1e-5, 1.0E-4, 0.001, 1234567.0, 12345678.0};
        for (int i = 0; i < doubles.length; i++) {
            double d = doubles[i];
            show(d);
            if (d == d && d != Double.POSITIVE_INFINITY && d != Double.NEGATIVE_INFINITY && d != 0) {
                show(up(d));
                show(down(d));
                show(-d);
            }
        }
        float[] floats = {0.0f, -0.0f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.MIN_VALUE,
            Float.MAX_VALUE, Float.intBitsToFloat(0x00800000), Float.intBitsToFloat(0x007fffff), 1e7f, 1e-3f, 0.1f,
            1.0f / 3, 16777216.0f, 16777217.0f, 3.4e38f, 1e10f, 1.17549435E-38f, 0.04f, 100.0f, 9999999.0f};
        for (int i = 0; i < floats.length; i++) {
            float f = floats[i];
            show(f);
            if (f == f && f != Float.POSITIVE_INFINITY && f != Float.NEGATIVE_INFINITY && f != 0) {
                show(up(f));
                show(down(f));
                show(-f);
            }
        }
        // Powers of two, where the spacing of neighbours changes.
        for (int e = -1074; e <= 1023; e += 37) {
            double p = Double.longBitsToDouble(e < -1022 ? 1L << (e + 1074) : (long) (e + 1023) << 52);
            show(p);
            show(down(p));
        }
        // Random bit patterns of every exponent.
        for (int i = 0; i < 1500; i++) {
            long bits = next();
            double d = Double.longBitsToDouble(bits);
            if (d == d) {
                show(d);
            }
            float f = Float.intBitsToFloat((int) (bits >>> 16));
            if (f == f) {
                show(f);
            }
        }
        // Integral values near and beyond 2^53.
        for (int i = 0; i < 200; i++) {
            long v = next() >>> (i % 64);
            show((double) v);
            show((float) v);
        }
        // Tenths, hundredths and values in the plain range.
        for (int i = 0; i < 300; i++) {
            long r = next();
            int n = (int) ((r >>> 1) % 100000000);
            show(n / 10.0);
            show(n / 1000.0);
            show(n * 1e-12);
            show((float) (n / 100.0));
        }
        StringBuffer b = new StringBuffer();
        b.append(1.5f).append(' ').append(-2.25).append(' ').append(1e-10f).append(' ').append(Double.NaN).insert(0, 0.5)
            .insert(0, 3f).append(String.valueOf(7e7)).append(String.valueOf(-0.0f));
        System.out.println(b + " " + 0.1f + 0.2 + " " + new Float(1.25).toString() + new Double(-0.0) + Float.valueOf("2.5")
            + Double.valueOf("2.5"));
        String[] texts = {"", " ", "1", " 1.5 ", "\t-2.5e3\n", "+1", "-1", "--1", "+-1", "NaN", "-NaN", "+NaN", "Infinity",
            "-Infinity", "+Infinity", "Infinityx", "NaNx", "nan", "infinity", "1e", "1e+", "1e-", "e5", ".", ".5", "5.",
            "5.e3", ".e3", "1.0f", "1.0F", "1d", "1D", "1.0fd", "1 2", "1e999999999999", "1e-999999999999", "1e2147483648",
            "0e99999999999", "0.00000000000000000000000000000000000000000000000000000000000000000001e70",
            "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9e-324", "1.7976931348623157e308",
            "1.7976931348623158e308", "1.7976931348623159e308", "3.4028235e38", "3.4028236e38", "1.4e-45", "7.0e-46",
            "7.006492321624085e-46", "7.006492321624086e-46", "1.00000017881393432617187499", "1.000000178813934326171875",
            "1.00000017881393432617187501", "Infinityf", "NaNd", "1ee5", "1e5.5", "1.2.3", "00000000000000000000001",
            "-0", "-0.0e-5", "+.0", "1_0", "  abc  ", "123456789012345678901234567890e-10",
            "0.1000000000000000055511151231257827021181583404541015625", "9007199254740993", "9007199254740993.0000001"};
        for (int i = 0; i < texts.length; i++) {
            parse(texts[i]);
        }
        try {
            Double.parseDouble(null);
        } catch (NullPointerException e) {
            System.out.println("parse null: NullPointerException");
        }
    }
}
