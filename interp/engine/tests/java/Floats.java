public class Floats {
    static float half = 0.5f;
    static double third = 1.0 / 3.0;

    public static void main(String[] args) {
        float f = 1.5f * 4 + half;
        System.out.println((int) (f * 100));
        double d = third * 3;
        System.out.println(d == 1.0);
        System.out.println((long) (third * 1e15));
        System.out.println((int) 3.99f + " " + (int) -3.99 + " " + (int) 1e20 + " " + (long) -1e30);
        float nan = 0.0f / 0.0f;
        System.out.println((nan != nan) + " " + (nan < 1) + " " + (nan > 1) + " " + (int) nan);
        System.out.println((int) (7.5 % 2.0 * 10) + " " + (int) (-7.5f % 2f * 10));
        double[] ds = { 2.5, -1.25 };
        System.out.println((int) (ds[0] * ds[1] * 100));
        long big = 1L << 53;
        System.out.println((long) (double) (big + 1) == big);
        System.out.println((int) (float) 16777217);
        System.out.println(-0.0 == 0.0);
        System.out.println((int) (1.0f / 3.0f * 3000000));
    }
}
