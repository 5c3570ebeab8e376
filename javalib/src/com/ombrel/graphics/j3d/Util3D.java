package com.ombrel.graphics.j3d;

/** Fixed-point functions of the 3D engine: angles have 4096 to a full turn, results 12 fraction bits. */
public class Util3D {
    private Util3D() {
    }

    public static native int sqrt(int x);

    public static native int sin(int angle);

    public static native int cos(int angle);
}
