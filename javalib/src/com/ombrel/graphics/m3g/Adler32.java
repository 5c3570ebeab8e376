package com.ombrel.graphics.m3g;

/** Adler-32 of the bytes given so far, as an M3G section's trailer holds it. */
public final class Adler32 {
    private static final int MODULUS = 65521;
    /** The most bytes whose sums cannot pass the largest int before they are reduced. */
    private static final int RUN = 3800;
    private int a = 1, b;

    public void update(byte[] data, int at, int length) {
        while (length > 0) {
            int n = Math.min(length, RUN);
            length -= n;
            for (; n > 0; n--) {
                a += data[at++] & 0xFF;
                b += a;
            }
            a %= MODULUS;
            b %= MODULUS;
        }
    }

    public int value() {
        return b << 16 | a;
    }
}
