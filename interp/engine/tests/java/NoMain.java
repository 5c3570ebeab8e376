public class NoMain {
    public static void notMain() {
    }
}
