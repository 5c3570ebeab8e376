public class InitFail {
    static int zero;

    static class Bad {
        static int value = 1 / zero;
    }

    public static void main(String[] args) {
        try {
            System.out.println(Bad.value);
        } catch (Error e) {
            System.out.println(e.getMessage());
        }
        try {
            System.out.println(Bad.value);
        } catch (NoClassDefFoundError e) {
            System.out.println("second use refused");
        }
    }
}
