package javax.microedition.m3g;

/** Timed keyframes of a vector value and how to interpolate between them. */
public class KeyframeSequence extends Object3D {
    public static final int LINEAR = 176;
    public static final int SLERP = 177;
    public static final int SPLINE = 178;
    public static final int SQUAD = 179;
    public static final int STEP = 180;
    public static final int CONSTANT = 192;
    public static final int LOOP = 193;

    public KeyframeSequence(int numKeyframes, int numComponents, int interpolation) {
        if (numKeyframes < 1 || numComponents < 1 || interpolation < LINEAR || interpolation > STEP) {
            throw new IllegalArgumentException();
        }
        if ((interpolation == SLERP || interpolation == SQUAD) && numComponents != 4) {
            throw new IllegalArgumentException();
        }
        attach(makeI(numKeyframes, numComponents, interpolation));
    }

    KeyframeSequence(int peer) {
        super(peer);
    }

    private void checkIndex(int index) {
        if (index < 0 || index >= NTVgetKeyframeCount()) {
            throw new IndexOutOfBoundsException();
        }
    }

    public void setKeyframe(int index, int time, float[] value) {
        if (value == null) {
            throw new NullPointerException();
        }
        checkIndex(index);
        if (value.length < NTVgetComponentCount() || time < 0) {
            throw new IllegalArgumentException();
        }
        NTVsetKeyframe(index, time, value);
    }

    public int getKeyframe(int index, float[] value) {
        checkIndex(index);
        if (value != null && value.length < NTVgetComponentCount()) {
            throw new IllegalArgumentException();
        }
        return NTVgetKeyframe(index, value);
    }

    public void setValidRange(int first, int last) {
        int n = NTVgetKeyframeCount();
        if (first < 0 || first >= n || last < 0 || last >= n) {
            throw new IndexOutOfBoundsException();
        }
        NTVsetValidRange(first, last);
    }

    public int getValidRangeFirst() {
        return NTVgetValidRangeFirst();
    }

    public int getValidRangeLast() {
        return NTVgetValidRangeLast();
    }

    public void setDuration(int duration) {
        if (duration <= 0) {
            throw new IllegalArgumentException();
        }
        NTVsetDuration(duration);
    }

    public int getDuration() {
        return NTVgetDuration();
    }

    public void setRepeatMode(int mode) {
        if (mode != CONSTANT && mode != LOOP) {
            throw new IllegalArgumentException();
        }
        NTVsetRepeatMode(mode);
    }

    public int getRepeatMode() {
        return NTVgetRepeatMode();
    }

    public int getComponentCount() {
        return NTVgetComponentCount();
    }

    public int getInterpolationType() {
        return NTVgetInterpolationType();
    }

    public int getKeyframeCount() {
        return NTVgetKeyframeCount();
    }

    static native int makeI(int keyframes, int components, int interpolation);

    private native void closeI();

    private native void finalize();

    native int NTVsetKeyframe(int index, int time, float[] value);

    native int NTVgetKeyframe(int index, float[] value);

    native void NTVsetValidRange(int first, int last);

    native int NTVgetValidRangeFirst();

    native int NTVgetValidRangeLast();

    native void NTVsetDuration(int duration);

    native int NTVgetDuration();

    native void NTVsetRepeatMode(int mode);

    native int NTVgetRepeatMode();

    native int NTVgetComponentCount();

    native int NTVgetInterpolationType();

    native int NTVgetKeyframeCount();
}
