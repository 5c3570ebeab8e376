/** The main class's own static initializer throws. */
public class ClinitThrows {
    static int zero;
    static int value = 1 / zero;

    public static void main(String[] args) {
        System.out.println(value);
    }
}
