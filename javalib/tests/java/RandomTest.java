import java.util.Random;

/** Random sequences from fixed seeds. */
public class RandomTest {
    public static void main(String[] args) {
        long[] seeds = {0L, 42L, -1L, 123456789012345L, Long.MIN_VALUE};
        for (int s = 0; s < seeds.length; s++) {
            Random r = new Random(seeds[s]);
            StringBuffer b = new StringBuffer();
            for (int i = 0; i < 6; i++) {
                b.append(r.nextInt()).append(' ');
            }
            for (int i = 1; i < 40; i += 3) {
                b.append(r.nextInt(i)).append(' ');
            }
            b.append(r.nextInt(1 << 20)).append(' ').append(r.nextInt(Integer.MAX_VALUE)).append(' ');
            b.append(r.nextLong()).append(' ');
            b.append((long) (r.nextDouble() * (1L << 53))).append(' ');
            b.append((int) (r.nextFloat() * (1 << 24)));
            System.out.println(b);
        }
        Random r = new Random(7);
        r.nextInt();
        r.setSeed(42);
        System.out.println(r.nextInt() + " " + new Random(42).nextInt());
        try {
            r.nextInt(0);
        } catch (IllegalArgumentException e) {
            System.out.println("nextInt(0): " + e.getMessage());
        }
    }
}
