// Compiled with a local variable in slot 1; the test moves it into slot 0 (the
// receiver's slot), which Java source cannot express but class files may.
public class ThisOverwrite {
    int value = 7;

    int read() {
        ThisOverwrite other = null;
        return other.value;
    }

    public static void main(String[] args) {
        System.out.println("reading");
        try {
            System.out.println(new ThisOverwrite().read());
        } catch (NullPointerException e) {
            System.out.println("null receiver");
        }
    }
}
