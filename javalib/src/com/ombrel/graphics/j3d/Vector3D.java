package com.ombrel.graphics.j3d;

/** A vector of three ints; unit vectors have length 4096. */
public class Vector3D {
    public int x;
    public int y;
    public int z;

    static {
        initializeFieldIndex();
    }

    public Vector3D() {
    }

    public Vector3D(int x, int y, int z) {
        set(x, y, z);
    }

    public void set(int x, int y, int z) {
        this.x = x;
        this.y = y;
        this.z = z;
    }

    public int getX() {
        return x;
    }

    public int getY() {
        return y;
    }

    public int getZ() {
        return z;
    }

    /** Scales this vector to length 4096. */
    public native void unit();

    public int innerProduct(Vector3D v) {
        return nativeInnerProduct(this, v);
    }

    public static int innerProduct(Vector3D a, Vector3D b) {
        return nativeInnerProduct(a, b);
    }

    /** This becomes this × v. */
    public void outerProduct(Vector3D v) {
        nativeOuterProduct(v);
    }

    public static Vector3D outerProduct(Vector3D a, Vector3D b) {
        Vector3D result = new Vector3D(a.x, a.y, a.z);
        result.nativeOuterProduct(b);
        return result;
    }

    private static native void initializeFieldIndex();

    private static native int nativeInnerProduct(Vector3D a, Vector3D b);

    private native void nativeOuterProduct(Vector3D v);
}
