public class Checked {
    private int total;

    public int add(int value) {
        total += value;
        return total;
    }

    public static void main(String[] args) {
        System.out.println(new Checked().add(2));
    }
}
