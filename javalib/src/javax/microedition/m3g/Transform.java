package javax.microedition.m3g;

/** A 4x4 matrix, row-major, applied to column vectors. */
public class Transform {
    int p;

    public Transform() {
        p = checked(makeI());
    }

    public Transform(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        p = checked(makeI2(transform));
    }

    private static int checked(int peer) {
        if (peer == 0) {
            throw new OutOfMemoryError();
        }
        return peer;
    }

    public void setIdentity() {
        NTVsetIdentity();
    }

    public void set(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        NTVset(transform);
    }

    public void set(float[] matrix) {
        Transformable.checkLength(matrix, 16);
        NTVset2(matrix);
    }

    public void get(float[] matrix) {
        Transformable.checkLength(matrix, 16);
        NTVget(matrix);
    }

    public void invert() {
        if (NTVinvert() != 0) {
            throw new ArithmeticException();
        }
    }

    public void transpose() {
        NTVtranspose();
    }

    public void postMultiply(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        NTVpostMultiply(transform);
    }

    public void postScale(float sx, float sy, float sz) {
        NTVpostScale(sx, sy, sz);
    }

    public void postRotate(float angle, float ax, float ay, float az) {
        Transformable.checkAxis(angle, ax, ay, az);
        NTVpostRotate(angle, ax, ay, az);
    }

    public void postRotateQuat(float qx, float qy, float qz, float qw) {
        if (qx == 0 && qy == 0 && qz == 0 && qw == 0) {
            throw new IllegalArgumentException();
        }
        NTVpostRotateQuat(qx, qy, qz, qw);
    }

    public void postTranslate(float tx, float ty, float tz) {
        NTVpostTranslate(tx, ty, tz);
    }

    public void transform(VertexArray in, float[] out, boolean w) {
        if (in == null || out == null) {
            throw new NullPointerException();
        }
        NTVtransform(in, out, w);
    }

    public void transform(float[] vectors) {
        if (vectors == null) {
            throw new NullPointerException();
        }
        if (vectors.length % 4 != 0) {
            throw new IllegalArgumentException();
        }
        NTVtransform2(vectors);
    }

    static native int makeI();

    static native int makeI2(Transform transform);

    private native void closeI();

    private native void finalize();

    native void NTVsetIdentity();

    native void NTVset(Transform transform);

    native void NTVset2(float[] matrix);

    native void NTVget(float[] matrix);

    native int NTVinvert();

    native void NTVtranspose();

    native void NTVpostMultiply(Transform transform);

    native void NTVpostScale(float sx, float sy, float sz);

    native void NTVpostRotate(float angle, float ax, float ay, float az);

    native void NTVpostRotateQuat(float qx, float qy, float qz, float qw);

    native void NTVpostTranslate(float tx, float ty, float tz);

    native void NTVtransform(VertexArray in, float[] out, boolean w);

    native void NTVtransform2(float[] vectors);
}
