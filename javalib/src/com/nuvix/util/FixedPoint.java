package com.nuvix.util;

/**
 * A signed 16.16 fixed-point number; isInfinite tells that the operation that produced
 * it overflowed and the value was held at the nearest 32-bit bound.
 */
public class FixedPoint {
    /** One in 16.16. */
    public static final int ONE = 0x10000;

    // Read and written by the natives.
    int value;
    boolean isInfinite;

    public FixedPoint() {
    }

    public FixedPoint(int value) {
        this.value = value;
    }

    public int getValue() {
        return value;
    }

    public void setValue(int value) {
        this.value = value;
        isInfinite = false;
    }

    public boolean isInfinite() {
        return isInfinite;
    }

    public int toInt() {
        return value >> 16;
    }
}
