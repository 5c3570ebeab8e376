package java.util;

/**
 * The 48-bit linear congruential generator (multiplier 0x5DEECE66D, addend 11), giving
 * the same sequence as desktop Java for the same seed; its steps are native.
 */
public class Random {
    /** Makes seeds of generators created in the same millisecond differ. */
    private static long seedUniquifier = 8682522807148012L;

    // The generator's state (48 significant bits), kept by the natives.
    private long seed;

    static {
        nativeInit();
    }

    private static native void nativeInit();

    /** Seeds from the clock, made distinct for generators of the same millisecond. */
    public Random() {
        this(nextUniquifier() ^ System.currentTimeMillis());
    }

    public Random(long seed) {
        setSeed(seed);
    }

    private static synchronized long nextUniquifier() {
        seedUniquifier *= 181783497276652981L;
        return seedUniquifier;
    }

    public native void setSeed(long seed);

    protected native int next(int bits);

    public native int nextInt();

    /** Uniform in [0, n); n must be positive (IllegalArgumentException). */
    public native int nextInt(int n);

    public native long nextLong();

    public float nextFloat() {
        return next(24) / ((float) (1 << 24));
    }

    public double nextDouble() {
        return (((long) next(26) << 27) + next(27)) / (double) (1L << 53);
    }
}
