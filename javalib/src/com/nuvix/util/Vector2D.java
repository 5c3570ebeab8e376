package com.nuvix.util;

/** Two-dimensional vectors of 16.16 fixed-point numbers. */
public final class Vector2D {
    static {
        initializeFieldIndex();
    }

    private Vector2D() {
    }

    /** Replaces (x, y) by the unit vector of its direction; the zero vector stays. */
    public static void normalize(FixedPoint x, FixedPoint y) {
        if (x == null || y == null) {
            throw new NullPointerException();
        }
        nativeNormalize(x, y);
    }

    /** x1 × x2 + y1 × y2. */
    public static FixedPoint innerProduct(FixedPoint x1, FixedPoint y1, FixedPoint x2, FixedPoint y2) {
        FixedPoint out = new FixedPoint();
        nativeInnerProduct(out, x1.value, y1.value, x2.value, y2.value);
        return out;
    }

    /** x1 × y2 − y1 × x2. */
    public static FixedPoint outerProduct(FixedPoint x1, FixedPoint y1, FixedPoint x2, FixedPoint y2) {
        FixedPoint out = new FixedPoint();
        nativeOuterProduct(out, x1.value, y1.value, x2.value, y2.value);
        return out;
    }

    private static native void initializeFieldIndex();

    private static native void nativeNormalize(FixedPoint x, FixedPoint y);

    private static native void nativeInnerProduct(FixedPoint out, int x1, int y1, int x2, int y2);

    private static native void nativeOuterProduct(FixedPoint out, int x1, int y1, int x2, int y2);
}
