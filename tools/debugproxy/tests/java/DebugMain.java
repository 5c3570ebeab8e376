// The program the jdb session drives under vmrun; the test finds lines by their markers.
public class DebugMain {
    private int field = 7;
    private String label = "seven";
    private static int passes;

    int twice(int v) {
        int doubled = v * 2; // @twice
        return doubled;
    }

    void run() {
        int a = 3;
        int b = twice(a); // @break
        field = a + b; // @after
        System.out.println("field " + field); // @print
    }

    static int fail(String text) {
        return text.length(); // @throw
    }

    public static void main(String[] args) {
        new DebugMain().run(); // @main
        try {
            fail(null); // @call
        } catch (NullPointerException e) {
            System.out.println("caught");
        }
        for (int i = 0; i < 3; i++) {
            passes += i; // @loop
        }
        System.out.println("end");
    }
}
