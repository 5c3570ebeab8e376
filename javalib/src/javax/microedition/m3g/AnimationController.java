package javax.microedition.m3g;

/** Maps world time to sequence time for its tracks, with a weight and an active interval. */
public class AnimationController extends Object3D {
    public AnimationController() {
        attach(makeI());
    }

    AnimationController(int peer) {
        super(peer);
    }

    public void setActiveInterval(int start, int end) {
        if (start > end) {
            throw new IllegalArgumentException();
        }
        NTVsetActiveInterval(start, end);
    }

    public int getActiveIntervalStart() {
        return NTVgetActiveIntervalStart();
    }

    public int getActiveIntervalEnd() {
        return NTVgetActiveIntervalEnd();
    }

    public void setSpeed(float speed, int worldTime) {
        NTVsetSpeed(speed, worldTime);
    }

    public float getSpeed() {
        return NTVgetSpeed();
    }

    public void setPosition(float sequenceTime, int worldTime) {
        NTVsetPosition(sequenceTime, worldTime);
    }

    public float getPosition(int worldTime) {
        return NTVgetPosition(worldTime);
    }

    public int getRefWorldTime() {
        return NTVgetRefWorldTime();
    }

    public void setWeight(float weight) {
        if (weight < 0) {
            throw new IllegalArgumentException();
        }
        NTVsetWeight(weight);
    }

    public float getWeight() {
        return NTVgetWeight();
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetActiveInterval(int start, int end);

    native int NTVgetActiveIntervalStart();

    native int NTVgetActiveIntervalEnd();

    native void NTVsetSpeed(float speed, int worldTime);

    native float NTVgetSpeed();

    native void NTVsetPosition(float sequenceTime, int worldTime);

    native float NTVgetPosition(int worldTime);

    native void NTVsetWeight(float weight);

    native float NTVgetWeight();

    native int NTVgetRefWorldTime();
}
