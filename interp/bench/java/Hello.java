// The start-up measure: the whole run of the smallest program.
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello");
    }
}
