// Every condition after lcmp, fcmpl/fcmpg, dcmpl/dcmpg and instanceof, taken and not
// taken, on ordered, equal and unordered (NaN) operands; the loop runs each comparison
// many times so that the same instructions run both cold and hot.
public class Compares {
    static String longs(long a, long b) {
        StringBuffer s = new StringBuffer();
        s.append(a < b ? '1' : '0').append(a <= b ? '1' : '0').append(a > b ? '1' : '0');
        s.append(a >= b ? '1' : '0').append(a == b ? '1' : '0').append(a != b ? '1' : '0');
        return s.toString();
    }

    static String floats(float a, float b) {
        StringBuffer s = new StringBuffer();
        s.append(a < b ? '1' : '0').append(a <= b ? '1' : '0').append(a > b ? '1' : '0');
        s.append(a >= b ? '1' : '0').append(a == b ? '1' : '0').append(a != b ? '1' : '0');
        s.append(!(a < b) ? '1' : '0').append(!(a > b) ? '1' : '0');
        return s.toString();
    }

    static String doubles(double a, double b) {
        StringBuffer s = new StringBuffer();
        s.append(a < b ? '1' : '0').append(a <= b ? '1' : '0').append(a > b ? '1' : '0');
        s.append(a >= b ? '1' : '0').append(a == b ? '1' : '0').append(a != b ? '1' : '0');
        s.append(!(a < b) ? '1' : '0').append(!(a > b) ? '1' : '0');
        return s.toString();
    }

    static String types(Object o) {
        StringBuffer s = new StringBuffer();
        if (o instanceof String) s.append('S'); else s.append('-');
        if (!(o instanceof Integer)) s.append('-'); else s.append('I');
        boolean isArray = o instanceof Object[];
        s.append(isArray ? 'A' : '-');
        return s.toString();
    }

    public static void main(String[] args) {
        long[] ls = { Long.MIN_VALUE, -1L, 0L, 1L, Long.MAX_VALUE, 0x100000000L };
        float[] fs = { Float.NEGATIVE_INFINITY, -1.5f, -0.0f, 0.0f, 2.25f, Float.NaN };
        double[] ds = { Double.NEGATIVE_INFINITY, -1.5, -0.0, 0.0, 1e300, Double.NaN };
        Object[] os = { "s", new Integer(1), new Object[0], null, new Long(2) };
        String last = "";
        for (int round = 0; round < 400; ++round) {
            StringBuffer line = new StringBuffer();
            for (int i = 0; i < ls.length; ++i)
                for (int j = 0; j < ls.length; ++j) line.append(longs(ls[i], ls[j])).append(' ');
            for (int i = 0; i < fs.length; ++i)
                for (int j = 0; j < fs.length; ++j) line.append(floats(fs[i], fs[j])).append(' ');
            for (int i = 0; i < ds.length; ++i)
                for (int j = 0; j < ds.length; ++j) line.append(doubles(ds[i], ds[j])).append(' ');
            for (int i = 0; i < os.length; ++i) line.append(types(os[i])).append(' ');
            String text = line.toString();
            if (round > 0 && !text.equals(last)) System.out.println("round " + round + " differs");
            last = text;
        }
        System.out.println(last);
    }
}
