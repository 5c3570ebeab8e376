package com.nuvix.util;

/**
 * A signed 16.16 fixed-point number; isInfinite tells that the operation that produced
 * it overflowed and the value was held at the nearest 32-bit bound.
 */
public class FixedPoint {
    /** One in 16.16. */
    public static final int ONE = 0x10000;

    // value is read and written by the natives; isInfinite keeps whether the last
    // operation had to hold its result at a 32-bit bound.
    int value;
    boolean isInfinite;

    static {
        initializeFieldIndex();
    }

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

    public FixedPoint add(int a) {
        isInfinite = nativeAdd(a);
        return this;
    }

    public FixedPoint subtract(int a) {
        isInfinite = nativeSubtract(a);
        return this;
    }

    public FixedPoint multiply(int a) {
        isInfinite = nativeMultiply(a);
        return this;
    }

    /** ArithmeticException for a divisor of 0. */
    public FixedPoint divide(int a) {
        isInfinite = nativeDivide(a);
        return this;
    }

    /** The sine of an angle in 16.16 radians, to the whole degree. */
    public FixedPoint sin(int angle) {
        nativeSin(angle);
        isInfinite = false;
        return this;
    }

    public FixedPoint cos(int angle) {
        nativeCos(angle);
        isInfinite = false;
        return this;
    }

    public FixedPoint tan(int angle) {
        isInfinite = nativeTan(angle);
        return this;
    }

    /** ArithmeticException for |x| above one. */
    public FixedPoint asin(int x) {
        nativeAsin(x);
        isInfinite = false;
        return this;
    }

    /** ArithmeticException for |x| above one. */
    public FixedPoint acos(int x) {
        nativeAcos(x);
        isInfinite = false;
        return this;
    }

    public FixedPoint atan(int x) {
        nativeAtan(x);
        isInfinite = false;
        return this;
    }

    /** ArithmeticException for a negative value. */
    public FixedPoint sqrt() {
        nativeSqrt();
        isInfinite = false;
        return this;
    }

    /** ArithmeticException for 0. */
    public FixedPoint inverse() {
        isInfinite = nativeInverse();
        return this;
    }

    /** The square. */
    public FixedPoint pow() {
        isInfinite = nativePow();
        return this;
    }

    private static native void initializeFieldIndex();
    private native boolean nativeAdd(int a);
    private native boolean nativeSubtract(int a);
    private native boolean nativeMultiply(int a);
    private native boolean nativeDivide(int a);
    private native void nativeSin(int angle);
    private native void nativeCos(int angle);
    private native boolean nativeTan(int angle);
    private native void nativeAsin(int x);
    private native void nativeAcos(int x);
    private native void nativeAtan(int x);
    private native void nativeSqrt();
    private native boolean nativeInverse();
    private native boolean nativePow();
}
