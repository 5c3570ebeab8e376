package javax.microedition.m3g;

/** An object with an orientation, scale, translation and a generic matrix. */
public abstract class Transformable extends Object3D {
    Transformable() {
    }

    Transformable(int peer) {
        super(peer);
    }

    static void checkAxis(float angle, float ax, float ay, float az) {
        if (angle != 0 && ax == 0 && ay == 0 && az == 0) {
            throw new IllegalArgumentException();
        }
    }

    static void checkLength(float[] array, int length) {
        if (array == null) {
            throw new NullPointerException();
        }
        if (array.length < length) {
            throw new IllegalArgumentException();
        }
    }

    public void setOrientation(float angle, float ax, float ay, float az) {
        checkAxis(angle, ax, ay, az);
        NTVsetOrientation(angle, ax, ay, az);
    }

    public void preRotate(float angle, float ax, float ay, float az) {
        checkAxis(angle, ax, ay, az);
        NTVpreRotate(angle, ax, ay, az);
    }

    public void postRotate(float angle, float ax, float ay, float az) {
        checkAxis(angle, ax, ay, az);
        NTVpostRotate(angle, ax, ay, az);
    }

    public void getOrientation(float[] angleAxis) {
        checkLength(angleAxis, 4);
        NTVgetOrientation(angleAxis);
    }

    public void setScale(float sx, float sy, float sz) {
        NTVsetScale(sx, sy, sz);
    }

    public void scale(float sx, float sy, float sz) {
        NTVscale(sx, sy, sz);
    }

    public void getScale(float[] xyz) {
        checkLength(xyz, 3);
        NTVgetScale(xyz);
    }

    public void setTranslation(float tx, float ty, float tz) {
        NTVsetTranslation(tx, ty, tz);
    }

    public void translate(float tx, float ty, float tz) {
        NTVtranslate(tx, ty, tz);
    }

    public void getTranslation(float[] xyz) {
        checkLength(xyz, 3);
        NTVgetTranslation(xyz);
    }

    public void setTransform(Transform transform) {
        NTVsetTransform(transform);
    }

    public void getTransform(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        NTVgetTransform(transform);
    }

    public void getCompositeTransform(Transform transform) {
        if (transform == null) {
            throw new NullPointerException();
        }
        NTVgetCompositeTransform(transform);
    }

    native void NTVsetOrientation(float angle, float ax, float ay, float az);

    native void NTVpreRotate(float angle, float ax, float ay, float az);

    native void NTVpostRotate(float angle, float ax, float ay, float az);

    native void NTVgetOrientation(float[] out);

    native void NTVsetScale(float sx, float sy, float sz);

    native void NTVscale(float sx, float sy, float sz);

    native void NTVgetScale(float[] out);

    native void NTVsetTranslation(float tx, float ty, float tz);

    native void NTVtranslate(float tx, float ty, float tz);

    native void NTVgetTranslation(float[] out);

    native void NTVsetTransform(Transform transform);

    native void NTVgetTransform(Transform transform);

    native void NTVgetCompositeTransform(Transform transform);
}
