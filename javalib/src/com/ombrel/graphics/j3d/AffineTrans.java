package com.ombrel.graphics.j3d;

/** A 3 × 4 transform in 12-bit fixed point (4096 = 1); the fourth column is the translation. */
public class AffineTrans {
    public int m00;
    public int m01;
    public int m02;
    public int m03;
    public int m10;
    public int m11;
    public int m12;
    public int m13;
    public int m20;
    public int m21;
    public int m22;
    public int m23;

    static {
        initializeFieldIndex();
    }

    /** The identity. */
    public AffineTrans() {
        setIdentity();
    }

    public AffineTrans(int m00, int m01, int m02, int m03, int m10, int m11, int m12, int m13, int m20, int m21,
            int m22, int m23) {
        set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23);
    }

    public void set(int m00, int m01, int m02, int m03, int m10, int m11, int m12, int m13, int m20, int m21,
            int m22, int m23) {
        this.m00 = m00;
        this.m01 = m01;
        this.m02 = m02;
        this.m03 = m03;
        this.m10 = m10;
        this.m11 = m11;
        this.m12 = m12;
        this.m13 = m13;
        this.m20 = m20;
        this.m21 = m21;
        this.m22 = m22;
        this.m23 = m23;
    }

    public void set(AffineTrans t) {
        set(t.m00, t.m01, t.m02, t.m03, t.m10, t.m11, t.m12, t.m13, t.m20, t.m21, t.m22, t.m23);
    }

    public void setIdentity() {
        set(4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0);
    }

    /** The point transformed by this transform. */
    public Vector3D transPoint(Vector3D v) {
        Vector3D result = new Vector3D();
        nativeTransPoint(v, result);
        return result;
    }

    /** This becomes this × t. */
    public void multiply(AffineTrans t) {
        nativeMultiply(this, t);
    }

    /** This becomes a × b. */
    public void multiply(AffineTrans a, AffineTrans b) {
        nativeMultiply(a, b);
    }

    /** The rotations replace the 3 × 3 part and keep the translation; 4096 is a full turn. */
    public void rotationX(int angle) {
        nativeRotationX(angle);
    }

    public void rotationY(int angle) {
        nativeRotationY(angle);
    }

    public void rotationZ(int angle) {
        nativeRotationZ(angle);
    }

    public void rotationV(Vector3D axis, int angle) {
        nativeRotationV(axis, angle);
    }

    /** The view transform of a camera at position looking along look; look and up must not be parallel. */
    public void setViewTrans(Vector3D position, Vector3D look, Vector3D up) {
        if (!nativeViewTrans(position, look, up)) {
            throw new IllegalArgumentException();
        }
    }

    private static native void initializeFieldIndex();

    private native void nativeTransPoint(Vector3D src, Vector3D dst);

    private native void nativeMultiply(AffineTrans a, AffineTrans b);

    private native void nativeRotationX(int angle);

    private native void nativeRotationY(int angle);

    private native void nativeRotationZ(int angle);

    private native void nativeRotationV(Vector3D axis, int angle);

    private native boolean nativeViewTrans(Vector3D position, Vector3D look, Vector3D up);
}
