package javax.microedition.m3g;

/** A viewpoint with a parallel, perspective or generic projection. */
public class Camera extends Node {
    public static final int GENERIC = 48;
    public static final int PARALLEL = 49;
    public static final int PERSPECTIVE = 50;

    public Camera() {
        attach(makeI());
    }

    Camera(int peer) {
        super(peer);
    }

    public void setParallel(float height, float aspectRatio, float near, float far) {
        if (height <= 0 || aspectRatio <= 0) {
            throw new IllegalArgumentException();
        }
        NTVsetParallel(height, aspectRatio, near, far);
    }

    public void setPerspective(float fovy, float aspectRatio, float near, float far) {
        if (fovy <= 0 || fovy >= 180 || aspectRatio <= 0 || near <= 0 || far <= 0) {
            throw new IllegalArgumentException();
        }
        NTVsetPerspective(fovy, aspectRatio, near, far);
    }

    public void setGeneric(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        NTVsetGeneric(transform);
    }

    public int getProjection(Transform transform) {
        return NTVgetProjection(transform);
    }

    public int getProjection(float[] params) {
        if (params != null && params.length < 4) {
            throw new IllegalArgumentException();
        }
        return NTVgetProjection2(params);
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetParallel(float height, float aspect, float near, float far);

    native void NTVsetPerspective(float fovy, float aspect, float near, float far);

    native void NTVsetGeneric(Transform transform);

    native int NTVgetProjection(Transform transform);

    native int NTVgetProjection2(float[] params);
}
