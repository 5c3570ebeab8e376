// A busy program for timing the VM with a debugger attached and no breakpoint set: array
// work, arithmetic and calls, some hundreds of milliseconds of them.
public class DebugLoop {
    static int mix(int a, int b) {
        return (a * 31) ^ (b >>> 3);
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        int[] data = new int[4096];
        long total = 0;
        for (int r = 0; r < rounds; r++) {
            for (int i = 0; i < data.length; i++) {
                data[i] = mix(data[(i + 1) & 4095], i + r);
            }
            for (int i = 0; i < data.length; i++) {
                total += data[i] & 0xFF;
            }
        }
        System.out.println("total " + total);
    }
}
