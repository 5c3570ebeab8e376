// Loops whose header ecj splits in two ranges of the line table (the start before the body,
// the update and the test after it): the line steps of the jdb test go through them.
public class DebugStep {
    private int total;

    DebugStep(int n) {
        total = 1; // @ctor
        for (int i = 0; i < n; i++) { // @ctorfor
            total += i;
        }
    }

    static int sum(int n) {
        int s = 0; // @start
        for (int i = 0; i < n; i++) { // @for
            s += i;
        }
        int k = 0;
        while (k < n) { // @while
            k++;
        }
        return s + k; // @return
    }

    public static void main(String[] args) {
        int r = sum(2);
        DebugStep d = new DebugStep(2);
        System.out.println("sum " + r + " " + d.total);
    }
}
