// The program the debugger tests drive; the tests find lines by their marker comments.
public class DebugTarget {
    int count;
    String label;
    int[] values = {10, 20, 30, 40, 50};

    DebugTarget(int count, String label) {
        this.count = count;
        this.label = label;
    }

    static int twice(int v) {
        int doubled = v * 2;
        return doubled;
    }

    int total() {
        return count + values.length;
    }

    public static void main(String[] args) {
        DebugTarget target = new DebugTarget(7, "seven");
        int sum = 5;
        sum = twice(sum); // @break
        sum = sum + target.total(); // @next
        System.out.println("sum " + sum);
    }
}
