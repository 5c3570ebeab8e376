public class Bare {
    public static void main(String[] args) {
        int[] none = new int[1];
        none[1] = 2;
    }
}
