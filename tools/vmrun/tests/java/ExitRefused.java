// System.exit under a host that refuses it.
public class ExitRefused {
    public static void main(String[] args) {
        try {
            System.exit(3);
            System.out.println("exit returned");
        } catch (SecurityException e) {
            System.out.println("exit refused");
        }
        System.out.println("goes on");
    }
}
