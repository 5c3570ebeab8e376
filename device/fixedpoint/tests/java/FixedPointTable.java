import com.nuvix.util.FixedPoint;

/**
 * Prints one line per FixedPoint operation: "op value arg -> value' infinite" or
 * "op value arg -> ArithmeticException", over edge values and a run of pseudo-random
 * ones, for an oracle to recompute.
 */
public class FixedPointTable {
    static final String[] OPS = {"add", "subtract", "multiply", "divide", "sin", "cos", "tan", "asin", "acos",
            "atan", "sqrt", "inverse", "pow"};
    static final int[] EDGES = {0, 1, -1, 2, 1143, -1143, 1143 * 30, 1143 * 45, 1143 * 89, 1143 * 90, -1143 * 90,
            1143 * 179, 1143 * 180, 1143 * 270, 1143 * 359, 1143 * 360, 1143 * 721, 65535, 65536, 65537, -65536,
            -65537, 102943, 2 * 65536, 3 * 65536, 4 * 65536, 32767 * 65536, 0x7FFFFFFF, 0x80000000, 0x7FFF0000,
            -0x7FFF0000, 46341, 181 * 65536, 256, -256, 123456789, -987654321};

    public static void main(String[] args) {
        for (int op = 0; op < OPS.length; op++) {
            for (int i = 0; i < EDGES.length; i++) {
                for (int j = 0; j < EDGES.length; j++) {
                    row(op, EDGES[i], EDGES[j]);
                }
            }
        }
        int seed = 20261216;
        for (int n = 0; n < 4000; n++) {
            seed = seed * 1103515245 + 12345;
            int value = seed;
            seed = seed * 1103515245 + 12345;
            int arg = seed;
            // Some rows in the ranges where the functions are defined and interesting.
            if (n % 4 == 1) {
                value >>= 12;
                arg >>= 12;
            } else if (n % 4 == 2) {
                value %= 0x20000;
                arg %= 0x20000;
            }
            row(n % OPS.length, value, arg);
        }
    }

    static void row(int op, int value, int arg) {
        FixedPoint f = new FixedPoint(value);
        String result;
        try {
            apply(f, op, arg);
            result = f.getValue() + " " + f.isInfinite();
        } catch (ArithmeticException e) {
            result = "ArithmeticException" + (e.getMessage() == null ? "" : " " + e.getMessage());
        }
        System.out.println(OPS[op] + " " + value + " " + arg + " -> " + result);
    }

    static void apply(FixedPoint f, int op, int arg) {
        switch (op) {
            case 0: f.add(arg); break;
            case 1: f.subtract(arg); break;
            case 2: f.multiply(arg); break;
            case 3: f.divide(arg); break;
            case 4: f.sin(arg); break;
            case 5: f.cos(arg); break;
            case 6: f.tan(arg); break;
            case 7: f.asin(arg); break;
            case 8: f.acos(arg); break;
            case 9: f.atan(arg); break;
            case 10: f.sqrt(); break;
            case 11: f.inverse(); break;
            default: f.pow(); break;
        }
    }
}
