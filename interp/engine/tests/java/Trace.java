/** printStackTrace: the throwable's text, then its frames. */
public class Trace {
    static void deeper(int n) {
        if (n == 0) {
            throw new IllegalStateException("deep");
        }
        deeper(n - 1);
    }

    public static void main(String[] args) {
        try {
            deeper(2);
        } catch (IllegalStateException e) {
            e.printStackTrace();
        }
        new RuntimeException().printStackTrace();
        System.out.println("after");
    }
}
