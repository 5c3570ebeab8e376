public class Stale {
    public static void main(String[] args) {
        Greeter g = new Quiet();
        System.out.println("calling");
        g.greet();
    }
}
