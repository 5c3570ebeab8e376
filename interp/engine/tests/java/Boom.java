public class Boom {
    static void deeper() {
        throw new RuntimeException("boom");
    }

    public static void main(String[] args) {
        System.out.println("start");
        deeper();
    }
}
