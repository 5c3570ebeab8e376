/** Computes until its VM is killed, without ever waiting. */
public class Spinner {
    public static void main(String[] args) {
        System.out.println("spinning");
        int turns = 0;
        for (;;) {
            turns = turns * 31 + 7;
        }
    }
}
