// Code shaped like every fusion rule of the pre-check rewriter, in methods that are
// compacted (branches, handlers and stack maps move) and in methods that are not
// (switches). Its output must not depend on whether the rewriter ran.
public class Fusions {
    int count = 3;
    long big = 5000000000L;
    String name = "fusions";
    Fusions next;

    static final String LITERAL = "literal";

    // iload iload if_icmp, iload const if_icmp, iconst_0 istore, iload iadd, iinc loops.
    static int loops(int n) {
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < 10; j++) {
                if (j >= i) break;
                sum += j;
            }
            if (i > -3) sum = sum - 1;
            if (i <= 100) sum = sum + 100;
        }
        int k = 1;
        while (k != 0 && k < 1000) k = k + k;
        return sum + k;
    }

    // aload iload iaload, aload iload aaload, iload iaload, iload ifeq, iload isub.
    static int arrays(int[] values, String[] names, int start) {
        int sum = 0;
        for (int i = start; i < values.length; ++i) {
            sum += values[i];
            int at = values.length - 1;
            sum -= values[at];
            if (names[i % names.length] != null) sum += names[i % names.length].length();
            int index = i;
            if (index == 0) sum += 1000;
            sum = sum - index;
        }
        return sum;
    }

    // aload aload if_acmp, aload ldc if_acmp, aconst_null astore, aload ifnull/ifnonnull.
    static int references(Object a, Object b, String s) {
        int r = 0;
        if (a == b) r += 1;
        if (a != b) r += 2;
        if (s == LITERAL) r += 4;
        if (s != "other") r += 8;
        Object none = null;
        if (none == null) r += 16;
        if (a != null) r += 32;
        Object[] arr = new Object[2];
        Object first = arr[0];
        if (first == null) r += 64;
        return r;
    }

    // aload_0 getfield of int, reference and long fields, and a chain through next.
    int fields() {
        int r = count;
        if (name != null) r += name.length();
        r += (int) (big / 1000000000L);
        if (next != null) r += next.fields();
        return r;
    }

    // Exceptions raised by fused instructions reach their handlers after compaction.
    static String guarded(int[] values, int index) {
        StringBuffer out = new StringBuffer();
        int[] none = null;
        try {
            out.append(values[index]);
        } catch (ArrayIndexOutOfBoundsException e) {
            out.append("bounds");
        }
        try {
            out.append(none[index]);
        } catch (NullPointerException e) {
            out.append("/null");
        }
        for (int i = 0; i < 3; ++i) {
            try {
                if (i == 1) throw new IllegalStateException();
                out.append('/').append(values[i + index]);
            } catch (IllegalStateException e) {
                out.append("/state");
            } catch (ArrayIndexOutOfBoundsException e) {
                out.append("/end");
            } finally {
                out.append('.');
            }
        }
        return out.toString();
    }

    // Locals from 32 on are not fused; the low ones still are.
    static int manyLocals(int a) {
        int l1 = a, l2 = a + 1, l3 = a + 2, l4 = a + 3, l5 = a + 4, l6 = a + 5, l7 = a + 6, l8 = a + 7;
        int l9 = l1 + l2, l10 = l2 + l3, l11 = l3 + l4, l12 = l4 + l5, l13 = l5 + l6, l14 = l6 + l7;
        int l15 = l7 + l8, l16 = l8 + l9, l17 = l9 + l10, l18 = l10 + l11, l19 = l11 + l12, l20 = l12 + l13;
        int l21 = l13 + l14, l22 = l14 + l15, l23 = l15 + l16, l24 = l16 + l17, l25 = l17 + l18;
        int l26 = l18 + l19, l27 = l19 + l20, l28 = l20 + l21, l29 = l21 + l22, l30 = l22 + l23;
        int l31 = l23 + l24, l32 = l24 + l25, l33 = l25 + l26, l34 = l26 + l27, l35 = l27 + l28;
        int r = 0;
        if (l33 < l34) r += l33;
        if (l35 > 10) r += l35;
        if (l32 != 0) r -= l32;
        if (l1 < l2) r += l31;
        return r + l29 + l30;
    }

    // lload lload l<op>, lload lload lcmp, lload const l<shift> (the extended forms), with
    // objects allocated while their results sit in locals and on the stack.
    static String longs(long seed, int rounds) {
        long a = seed, b = 0x9E3779B97F4A7C15L, sum = 0L;
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < rounds; ++i) {
            a = a * b + i;
            long c = (a << 13) ^ (a >>> 7) ^ (a >> 3) ^ (a << 40) ^ (a >>> 63) ^ (a >> 70);
            if (c > sum) sum += c;
            else sum -= c >>> 1;
            long d = (a & b) | (a ^ c);
            long e = a - b;
            if (e == d) ++sum;
            long f = a * 6364136223846793005L + 1442695040888963407L;
            long g = (f % 1000003L) + (c / 977L) + (d % -1L) + (e / -1L) + (f | 0x100000000L) - (f ^ 0x5555555555L);
            sum += g - 12345678901L;
            out.append(Long.toString(sum & 0xFFFFL, 16)).append(a < b ? '<' : '>');
            b += 2L;
        }
        return out.toString();
    }

    // aload iload baload/caload/saload (extended forms), out of range at the end.
    static String narrow(byte[] b, char[] c, short[] h, int n) {
        int sum = 0;
        StringBuffer out = new StringBuffer();
        try {
            for (int i = 0; i < n; ++i) {
                sum = sum * 31 + b[i] + c[i] + h[i];
                out.append(b[i] & 0xff).append(',');
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            out.append("end");
        }
        return out.append(' ').append(sum).toString();
    }

    // Switches keep their fillers; the code around them is still fused.
    static int switches(int v) {
        int r = 0;
        if (v < 0) r = -1;
        switch (v) {
            case 0: r += 10; break;
            case 1: r += 11; break;
            case 2: r += 12; break;
            case 3: r += 13; break;
            default: r += 99;
        }
        switch (v * 1000) {
            case 0: r += 1; break;
            case 3000: r += 3; break;
            case 100000: r += 100; break;
            default: r += 7;
        }
        int j = 0;
        while (j < v) j = j + 1;
        return r + j;
    }

    // More than 64 code bytes and more than 10 handlers.
    static int manyHandlers(int v) {
        int r = 0;
        try { r += 10 / v; } catch (ArithmeticException e) { r += 1; }
        try { r += 20 / (v - 1); } catch (ArithmeticException e) { r += 2; }
        try { r += 30 / (v - 2); } catch (ArithmeticException e) { r += 3; }
        try { r += 40 / (v - 3); } catch (ArithmeticException e) { r += 4; }
        try { r += 50 / (v - 4); } catch (ArithmeticException e) { r += 5; }
        try { r += 60 / (v - 5); } catch (ArithmeticException e) { r += 6; }
        try { r += 70 / (v - 6); } catch (ArithmeticException e) { r += 7; }
        try { r += 80 / (v - 7); } catch (ArithmeticException e) { r += 8; }
        try { r += 90 / (v - 8); } catch (ArithmeticException e) { r += 9; }
        try { r += 100 / (v - 9); } catch (ArithmeticException e) { r += 10; }
        try { r += 110 / (v - 10); } catch (ArithmeticException e) { r += 11; }
        try { r += 120 / (v - 11); } catch (ArithmeticException e) { r += 12; }
        return r;
    }

    static class Worker extends Thread {
        int seen;
        public void run() {
            for (int i = 0; i < 5; ++i) seen += i;
        }
    }

    // iload aload arraylength if_icmp<cond>: loop tests and every comparison with a length,
    // on an index in a local below 4 and one above, and on a null array.
    static int lengths(int[] a, int start) {
        int sum = 0;
        for (int i = start; i < a.length; ++i) sum += a[i];
        int i = start;
        if (i == a.length) sum += 1;
        if (i != a.length) sum += 2;
        if (i < a.length) sum += 4;
        if (i >= a.length) sum += 8;
        if (i > a.length) sum += 16;
        if (i <= a.length) sum += 32;
        int p = 0, far = start - 1;
        while (far < a.length) {
            far += 2;
            p += far;
        }
        return sum + p;
    }

    static String lengthOfNull() {
        try {
            return "no exception " + lengths(null, 0);
        } catch (NullPointerException e) {
            return "null";
        }
    }

    // iload <constant> i<op>: every operation with small, byte and short constants, shift
    // counts beyond 31, MIN_VALUE / -1 and a division by a zero constant.
    static String intConstants(int x, int rounds) {
        int sum = 0;
        for (int i = 0; i < rounds; ++i) {
            sum += (i & 63) + (i % 3) + (i % 5) + (i >> 1) + (i / 7) + (i * 3) + (i - 2);
            sum ^= (x + 1) ^ (x - 14) ^ (x * 100) ^ (x / -1) ^ (x % -1) ^ (x << 33) ^ (x >> 40) ^ (x >>> 31);
            sum += (x & 4095) + (x | 255) + (x ^ -32768) + (x * 32767) + (x / 300) + (x % -129) + (x + 1000);
            x = x * 31 + 7;
        }
        int zero;
        try {
            zero = x / 0;
        } catch (ArithmeticException e) {
            zero = -1;
        }
        try {
            zero += x % 0;
        } catch (ArithmeticException e) {
            zero -= 2;
        }
        return sum + " " + zero + " " + (Integer.MIN_VALUE / -1) + " " + minDividedByMinusOne(Integer.MIN_VALUE);
    }

    static int minDividedByMinusOne(int m) {
        return (m / -1) + (m % -1);
    }

    // <l|f|d>cmp<l|g> if<cond> and lload lload lcmp if<cond>: every condition, NaN, zeros of
    // both signs and infinities, with strings built (objects allocated) between the tests.
    static String compares(long la, long lb, float fa, float fb, double da, double db) {
        int bits = 0;
        if (la == lb) bits |= 1;
        if (la != lb) bits |= 2;
        if (la < lb) bits |= 4;
        if (la >= lb) bits |= 8;
        if (la > lb) bits |= 16;
        if (la <= lb) bits |= 32;
        String s = "l" + bits;
        bits = 0;
        if (fa == fb) bits |= 1;
        if (fa != fb) bits |= 2;
        if (fa < fb) bits |= 4;
        if (fa >= fb) bits |= 8;
        if (fa > fb) bits |= 16;
        if (fa <= fb) bits |= 32;
        s = s + " f" + bits;
        bits = 0;
        if (da == db) bits |= 1;
        if (da != db) bits |= 2;
        if (da < db) bits |= 4;
        if (da >= db) bits |= 8;
        if (da > db) bits |= 16;
        if (da <= db) bits |= 32;
        s = s + " d" + bits;
        long far = la * 3;
        if (far > lb * 2) s = s + "+";
        if (la + 1 < lb) s = s + "<";
        return s;
    }

    // aaload aastore: elements copied between reference arrays, compatible or not, null,
    // and with an index out of range on either side.
    static String copies(Object[] to, Object[] from, int n) {
        StringBuffer b = new StringBuffer();
        for (int i = -1; i <= n; ++i) {
            try {
                to[n - 1 - i] = from[i];
                b.append('.');
            } catch (ArrayStoreException e) {
                b.append('S');
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            } catch (NullPointerException e) {
                b.append('N');
            }
        }
        for (int i = 0; i < to.length; ++i) b.append(to[i] == null ? "-" : to[i] instanceof String ? "s" : "o");
        return b.toString();
    }

    // The statement-sized forms: a[b] = c[d op k] (compatible or not, an index out of range on
    // either side, a null array, arrays of one class and of two), the loop test i < n * m, the
    // bit test, a masked byte load, a long xor a shifted long and a long plus an int stored.
    static String statements(Object[] to, Object[] from, byte[] bytes, int rounds, int scale) {
        StringBuffer b = new StringBuffer();
        for (int i = -2; i < 7 * scale; ++i) {
            int at = i & 3;
            try {
                to[at] = from[i % 3];
                b.append('.');
                to[at] = from[i >> 1];
                b.append(',');
                to[i] = from[at ^ 1];
                b.append(';');
            } catch (ArrayStoreException e) {
                b.append('S');
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            } catch (NullPointerException e) {
                b.append('N');
            }
            if ((i & 4) == 0) b.append('z');
            if ((i & -32768) != 0) b.append('m');
        }
        int sum = 0;
        for (int i = 0; i < bytes.length; ++i) {
            int u = bytes[i] & 0xff;
            int low = bytes[i] & 7;
            sum += u * 3 + low + (bytes[i] & 0x1ff);
        }
        b.append(' ').append(sum);
        int steps = 0;
        for (int i = -70000; i <= 40000 * scale; i += 9999) ++steps;
        b.append(' ').append(steps);
        long a = 1L, x = Long.MIN_VALUE;
        for (int i = 0; i < rounds * scale; ++i) {
            a = a * 0x9E3779B97F4A7C15L + i;
            x = (x << 13) ^ (a >>> 7) ^ (a >> 3) ^ (a >> 64) ^ (a << 65);
            x -= i;
        }
        return b.append(' ').append(a).append(' ').append(x).toString();
    }

    // The steps of array loops over locals: a sieve storing constants into a boolean array,
    // an insertion sort testing a[j] > v, the element against a local for every condition,
    // int sums and differences of locals (wrapping), constants stored into a byte array with
    // the index out of range at either end and into a null array, and int elements copied to
    // a shifted index, out of range on either side and into a null array (the load's
    // exception comes first).
    static String arraySteps(int[] values, int n, byte[] bytes, int k, byte[] missing, int[] noInts) {
        StringBuffer b = new StringBuffer();
        boolean[] composite = new boolean[n];
        int primes = 0;
        for (int i = 2; i < composite.length; ++i) {
            if (composite[i]) continue;
            ++primes;
            for (int j = i + i; j < composite.length; j += i) composite[j] = true;
        }
        b.append(primes);
        int[] sorted = new int[values.length];
        System.arraycopy(values, 0, sorted, 0, values.length);
        for (int i = 1; i < sorted.length; ++i) {
            int v = sorted[i];
            int j = i - 1;
            while (j >= 0 && sorted[j] > v) {
                sorted[j + 1] = sorted[j];
                --j;
            }
            sorted[j + 1] = v;
        }
        for (int i = 0; i < sorted.length; ++i) b.append(' ').append(sorted[i]);
        int eq = 0, ne = 0, lt = 0, ge = 0, gt = 0, le = 0;
        for (int i = 0; i < values.length; ++i) {
            if (values[i] == k) ++eq;
            if (values[i] != k) ++ne;
            if (values[i] < k) ++lt;
            if (values[i] >= k) ++ge;
            if (values[i] > k) ++gt;
            if (values[i] <= k) ++le;
        }
        b.append(' ').append(eq).append(ne).append(lt).append(ge).append(gt).append(le);
        int sum = k, difference = k;
        for (int i = 0; i < values.length; ++i) {
            int x = values[i];
            sum = sum + x;
            difference = difference - x;
            int both = sum - difference;
            b.append(' ').append(both);
        }
        for (int i = -1; i <= bytes.length; ++i) {
            try {
                bytes[i] = 7;
                b.append('+');
                bytes[i] = (byte) 200;
                if (i > 0) bytes[i] = -1;
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            }
        }
        for (int i = 0; i < bytes.length; ++i) b.append(' ').append(bytes[i]);
        try {
            int i = 0;
            missing[i] = 1;
        } catch (NullPointerException e) {
            b.append(" N");
        }
        int[] shifted = new int[3];
        for (int i = -1; i < 5; ++i) {
            try {
                shifted[i - 1] = sorted[i];
                b.append('<');
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            }
            try {
                shifted[i + 2] = values[i];
                b.append('>');
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            }
            try {
                noInts[i + 1] = values[i];
            } catch (ArrayIndexOutOfBoundsException e) {
                b.append('I');
            } catch (NullPointerException e) {
                b.append('N');
            }
        }
        for (int i = 0; i < shifted.length; ++i) b.append(' ').append(shifted[i]);
        return b.toString();
    }

    // Long statements stored into a long local: a generator's step with two constants, a sum
    // with a local combined with a constant (divisions by -1 and by zero among them), a sum
    // with a shifted local (counts beyond 63) and a shift stored, in near and far locals.
    static String longStatements(long seed, long y, int rounds) {
        long sum = 0, x = 0, f0 = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0, far = y;
        String thrown = "";
        for (int i = 0; i < rounds; ++i) {
            seed = seed * 6364136223846793005L + 1442695040888963407L;
            y = (y ^ 0x5DEECE66DL) - Long.MIN_VALUE;
            far = (far & 0xFFFFFFFFFFL) | 0x8000000000000000L;
            x = seed >>> 17;
            sum += x % 1000003L;
            sum -= y / 977L;
            sum ^= x * 0x9E3779B97F4A7C15L;
            sum |= far & 0xF0F0L;
            sum += y % -1L + y / -1L;
            far -= far % Long.MIN_VALUE;
            sum ^= x << 3;
            sum -= y >> 65;
            sum += far >>> -1;
            y = seed << 70;
            far = far >> 60;
            try {
                sum += x / 0L;
            } catch (ArithmeticException e) {
                thrown = "/0";
            }
        }
        return seed + " " + y + " " + sum + " " + x + " " + far + " " + (f0 + f1 + f2 + f3 + f4) + thrown;
    }

    interface Shape { }
    interface Solid extends Shape { }
    static class Cube implements Solid { }
    static class Unseen { }  // never made: its class entry resolves at the first test

    // aload instanceof ifeq/ifne: classes, interfaces (direct and inherited), arrays and
    // null, hits and misses, on locals below 4, above and from 32 on, in a loop.
    static int kinds(Object[] things, int rounds) {
        int sum = 0;
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < things.length; ++i) {
                Object o = things[i];
                if (o instanceof Shape) sum += 1;
                if (o instanceof Solid) sum += 2;
                if (!(o instanceof Cube)) sum += 4;
                if (o instanceof Object[]) sum += 8;
                if (o instanceof Shape[]) sum += 16;
                if (o instanceof int[]) sum += 32;
                if (o instanceof String) sum += 64;
                if (o instanceof Unseen) sum += 128;
                if (o instanceof Object) sum += 256;
            }
        }
        return sum;
    }

    static int kindsInFarLocals(Object a) {
        int l1 = 1, l2 = 2, l3 = 3, l4 = 4, l5 = 5, l6 = 6, l7 = 7, l8 = 8, l9 = 9, l10 = 10;
        int l11 = 11, l12 = 12, l13 = 13, l14 = 14, l15 = 15, l16 = 16, l17 = 17, l18 = 18, l19 = 19, l20 = 20;
        int l21 = 21, l22 = 22, l23 = 23, l24 = 24, l25 = 25, l26 = 26, l27 = 27, l28 = 28, l29 = 29, l30 = 30;
        int l31 = 31, l32 = 32;
        Object far = a;
        int sum = l1 + l2 + l3 + l4 + l5 + l6 + l7 + l8 + l9 + l10 + l11 + l12 + l13 + l14 + l15 + l16 + l17 + l18 + l19
                + l20 + l21 + l22 + l23 + l24 + l25 + l26 + l27 + l28 + l29 + l30 + l31 + l32;
        if (far instanceof Shape) sum += 1000;
        if (!(far instanceof Cube)) sum += 2000;
        return sum;
    }

    // <f|d>load <f|d>load <f|d><op>, a local or a constant of the pool with the stack's value,
    // a result stored into a local, an int local converted, a local against a constant
    // (fcmpl and fcmpg): every operation on NaN, zeros of both signs, infinities, subnormals.
    static String floats(float a, float b) {
        float c = a * b;
        float d = c / 3.5f - a;
        d = (c + a) * (d - b);
        int i = (int) d;
        float e = i * a + (c - 1.25f) / b;
        String s = Float.floatToIntBits(c) + " " + Float.floatToIntBits(d) + " " + Float.floatToIntBits(e);
        if (a > 0.5f) s = s + " >";
        if (b < -1.5f) s = s + " <";
        if (a >= 2.5f) s = s + " >=";
        if (b <= 0.5f) s = s + " <=";
        if (a == 0.75f) s = s + " ==";
        if (b != 4.5f) s = s + " !=";
        return s;
    }

    static String doubles(double a, double b) {
        double c = a * b;
        double d = 2.5 / a + c * 3.7;
        a = (a - b) * (d + 0.5);
        b = c / b - 1.0e-300;
        int i = (int) c;
        double e = i + d;
        return Double.doubleToLongBits(a) + " " + Double.doubleToLongBits(b) + " " + Double.doubleToLongBits(d) + " "
                + Double.doubleToLongBits(e);
    }

    // The double chains: d<op> d<op> dstore, dconst dload d<op> d<op> dstore, iload i2d iload
    // i2d d<op>, iload i2d dstore, dload ldc2_w d<op> dload d<op> (with Math.sqrt after it
    // and without) and dload ldc2_w d<op> dconst dload d<op> d<op> dstore, every operation, inside a loop whose branches cross them
    // (offsets after compaction), on NaN, zeros of both signs, infinities and subnormals.
    static String doubleChains(double a, double b, int i, int j, int rounds) {
        double s = a, t = b, u = 0.0, v = 1.0, w = 0.0;
        for (int k = 0; k < rounds; ++k) {
            w = i;
            s = s + a / b;
            t = t * (1.0 - a);
            u = u - 0.0 / b;
            v = v + (double) i * j;
            w = w / ((double) j - i);
            s = t - s * w;
            t = a + t / (1.0 + b);
            u = b * (u + w);
            v = v / ((double) i / j);
            u = u + Math.sqrt(w * 1.5 + s) / (w + 0.25);
            v = v - (t * 2.5 - a);
            t = t * 3.7 * (1.0 - t);
            w = w * 0.5 / (0.0 + a);
            if (k == 1) w = s - (double) j + i;
        }
        return Double.doubleToLongBits(s) + " " + Double.doubleToLongBits(t) + " " + Double.doubleToLongBits(u) + " "
                + Double.doubleToLongBits(v) + " " + Double.doubleToLongBits(w);
    }

    // invokestatic Math.sqrt (computed in the loop) on exact squares, zeros of both signs,
    // subnormals, infinities, NaN and negative numbers.
    static String roots(double[] values) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < values.length; ++i) b.append(' ').append(Double.doubleToLongBits(Math.sqrt(values[i])));
        return b.toString();
    }

    // i<op> istore, i2b bastore, i2c castore, i2s sastore, sipush i<op>, iload ldc if_icmp<cond>
    // and iload sipush if_icmp<cond>: every operation, both ends of the int range, shift
    // counts beyond 31, the stores out of range at the end.
    static String intForms(int x, int y, byte[] b, char[] c, short[] h) {
        int sum = 0, p, q, r;
        for (int i = 0; i < b.length + 1; ++i) {
            p = x + y;
            q = x * y - p;
            r = (x << y) ^ (x >> q) ^ (x >>> p);
            sum = sum + ((p & q) | r);
            sum = sum + ((x >> 3) & 1023) + ((y | 4096) ^ -20000) + (x * 32000) + (y / 1000) + (x % -1000) + (x << 300);
            try {
                b[i] = (byte) (sum + i);
                c[i] = (char) (sum - i);
                h[i] = (short) (sum ^ i);
            } catch (ArrayIndexOutOfBoundsException e) {
                sum = sum + 11;
            }
            if (x < 100000) sum = sum + 1;
            if (x >= 1000) sum = sum + 2;
            if (y != -40000) sum = sum + 4;
            if (y == 70000) sum = sum + 8;
            if (x > -1000) sum = sum + 16;
            if (y <= 32767) sum = sum + 32;
            x = x * 31 + 7;
            y = y ^ (y << 5);
        }
        return sum + " " + b[0] + " " + (int) c[1] + " " + h[2];
    }

    // A slot that held a reference takes a float, a double or an int from a fused instruction
    // that stores its result: a collection then (a string is built) must not read its bits
    // as a reference (floats from 8 to 8.25 have the bits of addresses in a low arena at 0x41000000).
    static String slotReuse(int n) {
        String out = "";
        for (int i = 0; i < n; ++i) {
            {
                Object o = new StringBuffer("s").append(i);
                out = out + o.toString().length();
            }
            {
                float f = 0.03125f * (i + 256.5f);
                out = out + " " + Float.floatToIntBits(f);
            }
            {
                Object o = new StringBuffer("t").append(i);
                out = out + o.toString().length();
            }
            {
                double d = (i + 1.5) * (i - 2.5);
                out = out + " " + Double.doubleToLongBits(d);
            }
        }
        return out;
    }

    static String slotReuseInt(int n, int m, int k) {
        String out = "";
        for (int i = 0; i < n; ++i) {
            {
                Object o = new StringBuffer("s").append(i + m);
                out = out + o.toString().length();
            }
            {
                int v = (i * k) ^ (i + m);
                out = out + " " + v;
            }
        }
        return out;
    }

    public static void main(String[] args) {
        System.out.println("loops " + loops(0) + " " + loops(7) + " " + loops(40));
        int[] values = { 5, -3, 8, 13, 0, 21 };
        String[] names = { "a", null, "ccc" };
        System.out.println("arrays " + arrays(values, names, 0) + " " + arrays(values, names, 4));
        String dynamic = new String(new char[] { 'l', 'i', 't', 'e', 'r', 'a', 'l' });
        Object o = new Object();
        System.out.println("references " + references(o, o, LITERAL) + " " + references(o, null, dynamic)
                + " " + references(null, o, "other"));
        Fusions f = new Fusions();
        f.next = new Fusions();
        f.next.count = 40;
        System.out.println("fields " + f.fields());
        System.out.println("guarded " + guarded(values, 2) + " " + guarded(values, 9) + " " + guarded(values, 4));
        System.out.println("locals " + manyLocals(1) + " " + manyLocals(-20));
        StringBuffer s = new StringBuffer("switches");
        for (int v = -1; v < 5; ++v) s.append(' ').append(switches(v));
        System.out.println(s.toString());
        System.out.println("handlers " + manyHandlers(0) + " " + manyHandlers(5) + " " + manyHandlers(11));
        System.out.println("wide " + new Wide().sum());
        byte[] bytes = { -128, -1, 0, 1, 127 };
        char[] chars = { 0, 'a', 0xffff, 0x8000, 7 };
        short[] shorts = { -32768, -1, 0, 1, 32767 };
        System.out.println("narrow " + narrow(bytes, chars, shorts, 5) + " " + narrow(bytes, chars, shorts, 7));
        System.out.println("longs " + longs(1L, 40) + " " + longs(-7L, 9) + " " + longs(Long.MIN_VALUE, 5));
        Worker w = new Worker();
        w.start();
        while (w.isAlive()) Thread.yield();
        System.out.println("thread " + w.seen);
        System.out.println("lengths " + lengths(values, 0) + " " + lengths(values, 6) + " " + lengths(values, 9) + " "
                + lengths(values, 3) + " " + lengths(new int[0], 0) + " " + lengthOfNull());
        System.out.println("ints " + intConstants(5, 70) + " " + intConstants(Integer.MIN_VALUE, 3) + " "
                + intConstants(Integer.MAX_VALUE, 2) + " " + intConstants(-1, 1));
        float nan = Float.NaN;
        double dnan = Double.NaN;
        System.out.println("compares " + compares(1L, 2L, 1.0f, 2.0f, 1.0, 2.0) + " | " + compares(5L, 5L, 0.0f, -0.0f, -0.0, 0.0)
                + " | " + compares(Long.MAX_VALUE, Long.MIN_VALUE, nan, 1.0f, dnan, dnan) + " | "
                + compares(-1L, 0L, Float.NEGATIVE_INFINITY, nan, Double.POSITIVE_INFINITY, 1e308) + " | "
                + compares(0x100000000L, 0xffffffffL, 3.0f, 3.0f, 1.0, dnan));
        Object[] mixed = { "a", new Object(), null, "d" };
        System.out.println("copies " + copies(new String[4], mixed, 4) + " " + copies(new Object[4], mixed, 4) + " "
                + copies(new Shape[3], new Cube[] { new Cube(), null, new Cube() }, 3) + " "
                + copies(new Object[2], new String[] { "x", "y" }, 2));
        Object[] strings = { "a", "b", "c", "d" };
        Object[] objectMix = { "a", new Object(), null, "d" };
        byte[] byteMix = { -128, -1, 0, 1, 127, 64, -64 };
        System.out.println("statements " + statements(new String[4], strings, byteMix, 9, 2) + " "
                + statements(new String[4], objectMix, byteMix, 3, 1) + " " + statements(new Object[4], objectMix, new byte[0], 0, 3)
                + " " + statements(null, strings, byteMix, 1, 1) + " " + statements(new Object[4], null, byteMix, 2, 1));
        int[] stepValues = { 5, -3, 9, 5, Integer.MIN_VALUE, 0, Integer.MAX_VALUE, 5, -3 };
        System.out.println("array steps " + arraySteps(stepValues, 100, new byte[4], 5, null, null) + " | "
                + arraySteps(stepValues, 2, new byte[0], Integer.MIN_VALUE, null, null) + " | "
                + arraySteps(new int[0], 3, new byte[1], Integer.MAX_VALUE, null, null));
        System.out.println("long statements " + longStatements(1L, -7L, 40) + " | " + longStatements(Long.MIN_VALUE, Long.MAX_VALUE, 3)
                + " | " + longStatements(0L, 0L, 0));
        Object[] things = { new Cube(), new Shape[1], new Cube[2], new Object[0], new int[3], "s", null, new Object(),
                            new Solid[0][0] };
        float[] floatValues = { 1.5f, -2.25f, 0.0f, -0.0f, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.NaN,
                                Float.MIN_VALUE, Float.MAX_VALUE, 0.75f, 4.5f };
        for (int i = 0; i < floatValues.length; ++i) {
            StringBuffer line = new StringBuffer("floats");
            for (int j = 0; j < floatValues.length; ++j) line.append(" | ").append(floats(floatValues[i], floatValues[j]));
            System.out.println(line.toString());
        }
        double[] doubleValues = { 1.5, -2.25, 0.0, -0.0, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN,
                                  Double.MIN_VALUE, Double.MAX_VALUE, 1.0e-300 };
        for (int i = 0; i < doubleValues.length; ++i) {
            StringBuffer line = new StringBuffer("doubles");
            for (int j = 0; j < doubleValues.length; ++j) line.append(" | ").append(doubles(doubleValues[i], doubleValues[j]));
            System.out.println(line.toString());
        }
        int[] chainInts = { 0, 3, -7, Integer.MAX_VALUE, Integer.MIN_VALUE };
        for (int i = 0; i < doubleValues.length; ++i) {
            StringBuffer line = new StringBuffer("chains");
            for (int j = 0; j < doubleValues.length; ++j) {
                line.append(" | ").append(doubleChains(doubleValues[i], doubleValues[j], chainInts[i % 5], chainInts[j % 5], 3));
            }
            System.out.println(line.toString());
        }
        System.out.println("roots" + roots(new double[] { 4.0, 2.0, 0.0, -0.0, Double.MIN_VALUE, Double.MAX_VALUE,
                Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, -1.0, 1.0000000000000002, 1e-310 }));
        int[] intValues = { 0, 5, -1000, 1000, 99999, 100000, Integer.MIN_VALUE, Integer.MAX_VALUE, 33, -40000 };
        for (int i = 0; i < intValues.length; ++i) {
            System.out.println("intForms " + intForms(intValues[i], intValues[(i + 3) % intValues.length], new byte[3],
                                                      new char[3], new short[3]));
        }
        System.out.println("slots " + slotReuse(6) + " | " + slotReuseInt(5, 3, -7));
        System.out.println("kinds " + kinds(things, 3) + " " + kinds(new Object[0], 1) + " " + kindsInFarLocals(new Cube())
                + " " + kindsInFarLocals("x") + " " + kindsInFarLocals(null));
    }
}
