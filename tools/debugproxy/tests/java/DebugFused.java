// The program of the debugger test on rewritten code: its lines are of the shapes the VM
// fuses into single instructions (loop tests, array loads, arithmetic into locals), so that
// under a debugger it runs fused code. The test finds lines by their markers.
public class DebugFused {
    static int[] table = {4, 8, 15, 16, 23, 42};

    static int weight(int v) {
        return v + 1; // @weight
    }

    // Locals beyond the first four take two-byte loads and stores: their fused forms leave
    // filler that the VM removes, so the rewritten code lies at other offsets.
    static int sum(int[] a, int n) {
        int base = 1, step = 2, s = 0;
        for (int i = 0; i < n; i++) { // @loop
            int w = weight(a[i]); // @sum
            s = s + w * step - base;
            if (s > 40 && (s & 1) == 0) s--; // @adjust
        }
        return s; // @return
    }

    static int pick(int[] a, int i) {
        int x = 1, y = 2, z = 3, j = i;
        int v = a[j]; // @pick
        return v * x + y * z;
    }

    static int churn(int[] a) {
        int hits = 0, mask = 3, one = 1;
        for (int round = 0; round < 2000000000; round++) {
            hits += a[round & mask] & one; // @spin
        }
        return hits;
    }

    public static void main(String[] args) {
        int total = sum(table, table.length); // @main
        System.out.println("sum " + total);
        int picked = pick(table, 2);
        try {
            picked += pick(table, 99); // @call
        } catch (ArrayIndexOutOfBoundsException e) {
            picked = -picked; // @caught
        }
        System.out.println("picked " + picked);
        System.out.println("spinning");
        System.out.println("hits " + churn(table)); // @churn
    }
}
