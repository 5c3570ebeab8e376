package javax.microedition.m3g;

/** A keyframe sequence bound to one animatable property, driven by a controller. */
public class AnimationTrack extends Object3D {
    public static final int ALPHA = 256;
    public static final int AMBIENT_COLOR = 257;
    public static final int COLOR = 258;
    public static final int CROP = 259;
    public static final int DENSITY = 260;
    public static final int DIFFUSE_COLOR = 261;
    public static final int EMISSIVE_COLOR = 262;
    public static final int FAR_DISTANCE = 263;
    public static final int FIELD_OF_VIEW = 264;
    public static final int INTENSITY = 265;
    public static final int MORPH_WEIGHTS = 266;
    public static final int NEAR_DISTANCE = 267;
    public static final int ORIENTATION = 268;
    public static final int PICKABILITY = 269;
    public static final int SCALE = 270;
    public static final int SHININESS = 271;
    public static final int SPECULAR_COLOR = 272;
    public static final int SPOT_ANGLE = 273;
    public static final int SPOT_EXPONENT = 274;
    public static final int TRANSLATION = 275;
    public static final int VISIBILITY = 276;

    public AnimationTrack(KeyframeSequence sequence, int property) {
        if (sequence == null) {
            throw new NullPointerException();
        }
        if (property < ALPHA || property > VISIBILITY || !fits(property, sequence.getComponentCount())) {
            throw new IllegalArgumentException();
        }
        attach(makeI(sequence, property));
    }

    AnimationTrack(int peer) {
        super(peer);
    }

    /** Whether a sequence of that many components can drive the property. */
    private static boolean fits(int property, int components) {
        switch (property) {
        case ORIENTATION: return components == 4;
        case TRANSLATION: return components == 3;
        case SCALE: return components == 1 || components == 3;
        case AMBIENT_COLOR: case DIFFUSE_COLOR: case EMISSIVE_COLOR: case SPECULAR_COLOR: return components == 3;
        case COLOR: return components == 3 || components == 4;
        case CROP: return components == 2 || components == 4;
        case MORPH_WEIGHTS: return true;
        default: return components == 1;
        }
    }

    public void setController(AnimationController controller) {
        NTVsetController(controller);
    }

    public AnimationController getController() {
        return (AnimationController) wrap(NTVgetController());
    }

    public KeyframeSequence getKeyframeSequence() {
        return (KeyframeSequence) wrap(NTVgetKeyframeSequence());
    }

    public int getTargetProperty() {
        return NTVgetTargetProperty();
    }

    static native int makeI(KeyframeSequence sequence, int property);

    private native void closeI();

    private native void finalize();

    native void NTVsetController(AnimationController controller);

    native int NTVgetController();

    native int NTVgetKeyframeSequence();

    native int NTVgetTargetProperty();
}
