// Announces itself, then computes without end.
public class Spin {
    public static void main(String[] args) {
        System.out.println("spinning");
        int n = 0;
        while (n >= 0) {
            n = (n + 1) & 0xFFFF;
        }
        System.out.println("never");
    }
}
