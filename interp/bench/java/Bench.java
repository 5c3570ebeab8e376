import java.util.Hashtable;
import java.util.Vector;

// CPU kernels for comparing the VM with the desktop JVM's interpreter. Each kernel
// prints one line "kernel <name> <milliseconds> <checksum>"; the checksum must be the
// same on both, so a kernel that computes something else shows up at once.
//   Bench [scale] [kernel...]   scale multiplies every kernel's work (default 1)
public class Bench {
    interface Shape {
        int area();
    }

    static class Square implements Shape {
        int side;
        Square(int side) { this.side = side; }
        public int area() { return side * side; }
    }

    static class Rect implements Shape {
        int w, h;
        Rect(int w, int h) { this.w = w; this.h = h; }
        public int area() { return w * h; }
    }

    static abstract class Counter {
        int count;
        abstract void step(int by);
        int count() { return count; }
    }

    static class Up extends Counter {
        void step(int by) { count += by; }
    }

    static class Down extends Counter {
        void step(int by) { count -= by >> 1; }
    }

    static class Node {
        int value;
        Node next;
        Node(int value, Node next) { this.value = value; this.next = next; }
    }

    private int total;
    private final Object lock = new Object();

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    static long calls(int scale) {
        long sum = 0;
        Shape[] shapes = { new Square(3), new Rect(2, 5), new Square(7), new Rect(4, 4) };
        Counter[] counters = { new Up(), new Down() };
        for (int round = 0; round < 2 * scale; ++round) {
            sum += fib(24);
            for (int i = 0; i < 200000; ++i) {
                sum += shapes[i & 3].area();
                counters[i & 1].step(i & 15);
            }
        }
        return sum + counters[0].count() + counters[1].count();
    }

    static long allocation(int scale) {
        long sum = 0;
        for (int round = 0; round < 40 * scale; ++round) {
            Node list = null;
            for (int i = 0; i < 5000; ++i) list = new Node(i, list);
            int[][] blocks = new int[200][];
            for (int i = 0; i < blocks.length; ++i) blocks[i] = new int[i & 31];
            for (Node n = list; n != null; n = n.next) sum += n.value;
            sum += blocks[199].length;
        }
        return sum;
    }

    static long strings(int scale) {
        long sum = 0;
        for (int round = 0; round < 200 * scale; ++round) {
            StringBuffer buffer = new StringBuffer();
            for (int i = 0; i < 300; ++i) {
                buffer.append(i).append(',');
            }
            String text = buffer.toString();
            sum += text.length() + text.hashCode();
            int found = 0;
            for (int i = 0; i + 1 < text.length(); ++i) {
                if (text.charAt(i) == '9' && text.charAt(i + 1) == ',') ++found;
            }
            String part = text.substring(100, 200);
            sum += found + part.indexOf('5') + (part.equals(text.substring(100, 200)) ? 1 : 0);
            char[] chars = part.toCharArray();
            for (int i = 0; i < chars.length; ++i) chars[i] = (char) (chars[i] + 1);
            sum += new String(chars).hashCode();
        }
        return sum;
    }

    static long collections(int scale) {
        long sum = 0;
        for (int round = 0; round < 20 * scale; ++round) {
            Vector vector = new Vector();
            for (int i = 0; i < 2000; ++i) vector.addElement(new Integer(i * 7));
            for (int i = 0; i < vector.size(); i += 3) sum += ((Integer) vector.elementAt(i)).intValue();
            while (vector.size() > 1000) vector.removeElementAt(vector.size() - 1);
            Hashtable table = new Hashtable();
            for (int i = 0; i < 1000; ++i) table.put(new Integer(i), "v" + i);
            for (int i = 0; i < 2000; ++i) {
                Object v = table.get(new Integer(i));
                if (v != null) sum += ((String) v).length();
            }
            sum += vector.size() + table.size();
        }
        return sum;
    }

    static long arrays(int scale) {
        long sum = 0;
        for (int round = 0; round < 60 * scale; ++round) {
            boolean[] composite = new boolean[30000];
            int primes = 0;
            for (int i = 2; i < composite.length; ++i) {
                if (composite[i]) continue;
                ++primes;
                for (int j = i + i; j < composite.length; j += i) composite[j] = true;
            }
            int[] values = new int[600];
            for (int i = 0; i < values.length; ++i) values[i] = (i * 7919) % 1000;
            for (int i = 1; i < values.length; ++i) {
                int v = values[i];
                int j = i - 1;
                while (j >= 0 && values[j] > v) {
                    values[j + 1] = values[j];
                    --j;
                }
                values[j + 1] = v;
            }
            int[] copy = new int[values.length];
            System.arraycopy(values, 0, copy, 0, values.length);
            sum += primes + copy[0] + copy[copy.length - 1] + copy[300];
        }
        return sum;
    }

    static long longs(int scale) {
        long seed = 0x123456789abcdefL;
        long sum = 0;
        for (int i = 0; i < 6000000 * scale; ++i) {
            seed = seed * 6364136223846793005L + 1442695040888963407L;
            long x = seed >>> 17;
            sum += x % 1000003L;
            sum ^= x << 3;
            if ((i & 1023) == 0) sum += x / 977L;
        }
        return sum;
    }

    // Newton's iteration; the library has no square root yet.
    static double root(double v) {
        double r = v > 1.0 ? v : 1.0;
        for (int i = 0; i < 20; ++i) r = 0.5 * (r + v / r);
        return r;
    }

    static long doubles(int scale) {
        double sum = 0.0;
        double x = 0.5;
        for (int i = 1; i <= 6000000 * scale; ++i) {
            sum += 1.0 / ((double) i * i);
            x = x * 3.7 * (1.0 - x);
            if ((i & 255) == 0) sum += root(x);
        }
        return (long) (sum * 1.0e9);
    }

    // Long add, multiply, shifts and compares, no division.
    static long longOps(int scale) {
        long a = 1L, b = 0x9E3779B97F4A7C15L, sum = 0L;
        for (int i = 0; i < 4000000 * scale; ++i) {
            a = a * b + i;
            long c = (a << 13) ^ (a >>> 7) ^ (a >> 3);
            if (c > sum) sum += c;
            else sum -= c >>> 1;
            if (c == a) ++sum;
            b += 2L;
        }
        return sum;
    }

    static final class Leaf extends Up {
    }

    // instanceof and checkcast against a class, an abstract class and an interface,
    // hits and misses; now and then a checkcast fails.
    static long typeChecks(int scale) {
        Object[] things = { new Square(2), new Rect(1, 3), new Up(), new Down(), new Node(5, null), "text",
                            new Leaf(), new Integer(7) };
        long sum = 0;
        int casts = 0;
        for (int i = 0; i < 2000000 * scale; ++i) {
            Object o = things[i & 7];
            if (o instanceof Shape) sum += 3;
            if (o instanceof Counter) sum += 5;
            if (o instanceof Up) sum += 7;
            if (o instanceof Node) sum += ((Node) o).value;
            if (o instanceof String) sum += 11;
            if ((i & 1) == 0) {
                Shape s = (Shape) things[i & 1];
                Counter c = (Counter) things[2 + (i & 2) / 2];
                if (s != null && c != null) ++casts;
            }
            if ((i & 4095) == 0) {
                try {
                    Shape s = (Shape) o;
                    if (s != null) ++casts;
                } catch (ClassCastException e) {
                    sum += 13;
                }
            }
        }
        return sum + casts;
    }

    // aastore into Object[], class-typed and interface-typed arrays; now and then an
    // incompatible element.
    static long arrayStores(int scale) {
        Shape[] shapes = new Shape[64];
        Counter[] counters = new Counter[64];
        Object[] objects = new Object[64];
        Object[] sources = { new Square(2), new Rect(1, 3), new Up(), new Down(), new Leaf() };
        Shape[] shapeSources = { (Shape) sources[0], (Shape) sources[1] };
        Counter[] counterSources = { (Counter) sources[2], (Counter) sources[3], (Counter) sources[4] };
        Object[] aliased = shapes;
        long sum = 0;
        for (int i = 0; i < 2000000 * scale; ++i) {
            int at = i & 63;
            shapes[at] = shapeSources[i & 1];
            counters[at] = counterSources[i % 3];
            objects[at] = sources[i % 5];
            aliased[63 - at] = shapeSources[(i >> 1) & 1];
            if ((i & 4095) == 0) {
                try {
                    aliased[at] = sources[2];
                } catch (ArrayStoreException e) {
                    sum += 17;
                }
            }
            if (objects[at] == shapes[at]) ++sum;
        }
        return sum + shapes[5].area() + counters[7].count();
    }

    // Checksums, copies and transforms of byte arrays (baload, bastore).
    static long bytes(int scale) {
        byte[] data = new byte[4096];
        byte[] copy = new byte[data.length];
        for (int i = 0; i < data.length; ++i) data[i] = (byte) (i * 31 + (i >> 3));
        long sum = 0;
        for (int round = 0; round < 150 * scale; ++round) {
            int s1 = 1, s2 = 0;
            for (int i = 0; i < data.length; ++i) {
                s1 += data[i] & 0xff;
                if (s1 >= 65521) s1 -= 65521;
                s2 += s1;
                if (s2 >= 65521) s2 -= 65521;
            }
            sum += (s2 << 16) | s1;
            for (int i = 0; i < data.length; ++i) copy[i] = (byte) (data[i] ^ round);
            int n = data.length - 1;
            for (int i = 0; i < n; ++i) data[i] = (byte) (copy[i + 1] + 1);
            data[n] = copy[0];
            int x = 0;
            for (int i = 0; i < copy.length; ++i) x = (x << 1 | x >>> 31) ^ copy[i];
            sum += x;
        }
        return sum;
    }

    static long floats(int scale) {
        float sum = 0.0f;
        float x = 0.5f;
        float v = 1.0f;
        for (int i = 1; i <= 4000000 * scale; ++i) {
            sum += 1.0f / ((float) i * i);
            x = x * 3.7f * (1.0f - x);
            v = v * 0.999f + x;
            if (x > 0.5f) sum -= 1.0e-9f;
        }
        return (long) (sum * 1.0e6f) + (int) (v * 1000.0f) + Float.floatToIntBits(x);
    }

    // Multiply, add, divide and square root, as in distances and normalised vectors.
    static long roots(int scale) {
        double sum = 0.0;
        double x = 0.5;
        for (int i = 1; i <= 3000000 * scale; ++i) {
            double d = (double) i;
            sum += Math.sqrt(d * 1.5 + x) / (d + 0.25);
            x = x * 3.7 * (1.0 - x);
        }
        return (long) (sum * 1.0e6) + Double.doubleToLongBits(x);
    }

    synchronized void add(int v) {
        total += v;
    }

    long synchronizedBlocks(int scale) {
        for (int i = 0; i < 2000000 * scale; ++i) {
            synchronized (lock) {
                total += i & 7;
            }
            add(1);
        }
        return total;
    }

    static long run(String kernel, int scale) {
        if (kernel.equals("calls")) return calls(scale);
        if (kernel.equals("allocation")) return allocation(scale);
        if (kernel.equals("strings")) return strings(scale);
        if (kernel.equals("collections")) return collections(scale);
        if (kernel.equals("arrays")) return arrays(scale);
        if (kernel.equals("longs")) return longs(scale);
        if (kernel.equals("doubles")) return doubles(scale);
        if (kernel.equals("longops")) return longOps(scale);
        if (kernel.equals("typechecks")) return typeChecks(scale);
        if (kernel.equals("arraystores")) return arrayStores(scale);
        if (kernel.equals("bytes")) return bytes(scale);
        if (kernel.equals("floats")) return floats(scale);
        if (kernel.equals("roots")) return roots(scale);
        if (kernel.equals("synchronized")) return new Bench().synchronizedBlocks(scale);
        return -1;
    }

    public static void main(String[] args) {
        String[] all = { "calls", "allocation", "strings", "collections", "arrays", "longs", "doubles", "synchronized",
                         "longops", "typechecks", "arraystores", "bytes", "floats", "roots" };
        int scale = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        String[] kernels = all;
        if (args.length > 1) {
            kernels = new String[args.length - 1];
            System.arraycopy(args, 1, kernels, 0, kernels.length);
        }
        for (int i = 0; i < kernels.length; ++i) {
            long start = System.currentTimeMillis();
            long checksum = run(kernels[i], scale);
            long elapsed = System.currentTimeMillis() - start;
            System.out.println("kernel " + kernels[i] + " " + elapsed + " " + checksum);
        }
    }
}
