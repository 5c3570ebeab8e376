package javax.microedition.m3g;

/** A texture over an image, with its filtering, wrapping, blending and coordinate transform. */
public class Texture2D extends Transformable {
    public static final int FILTER_BASE_LEVEL = 208;
    public static final int FILTER_LINEAR = 209;
    public static final int FILTER_NEAREST = 210;
    public static final int FUNC_ADD = 224;
    public static final int FUNC_BLEND = 225;
    public static final int FUNC_DECAL = 226;
    public static final int FUNC_MODULATE = 227;
    public static final int FUNC_REPLACE = 228;
    public static final int WRAP_CLAMP = 240;
    public static final int WRAP_REPEAT = 241;

    public Texture2D(Image2D image) {
        checkImage(image);
        attach(makeI(image));
    }

    Texture2D(int peer) {
        super(peer);
    }

    private static void checkImage(Image2D image) {
        if (image == null) {
            throw new NullPointerException();
        }
        String problem = imageProblem(image.getWidth(), image.getHeight());
        if (problem != null) {
            throw new IllegalArgumentException(problem);
        }
    }

    /** What keeps an image of this size from being a texture, or null when nothing does. */
    static String imageProblem(int width, int height) {
        int limit = Graphics3DLimits.MAX_TEXTURE_DIMENSION;
        if (width > limit || height > limit) {
            return "texture image " + width + "x" + height + " exceeds the maximum texture side " + limit;
        }
        if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
            return "texture image " + width + "x" + height + " has a side that is not a power of two";
        }
        return null;
    }

    private static boolean isPowerOfTwo(int n) {
        return n > 0 && (n & (n - 1)) == 0;
    }

    public void setImage(Image2D image) {
        checkImage(image);
        NTVsetImage(image);
    }

    public Image2D getImage() {
        return (Image2D) wrap(NTVgetImage());
    }

    public void setFiltering(int levelFilter, int imageFilter) {
        if (levelFilter < FILTER_BASE_LEVEL || levelFilter > FILTER_NEAREST
                || (imageFilter != FILTER_LINEAR && imageFilter != FILTER_NEAREST)) {
            throw new IllegalArgumentException();
        }
        NTVsetFiltering(levelFilter, imageFilter);
    }

    public int getLevelFilter() {
        return NTVgetLevelFilter();
    }

    public int getImageFilter() {
        return NTVgetImageFilter();
    }

    public void setWrapping(int wrapS, int wrapT) {
        if ((wrapS != WRAP_CLAMP && wrapS != WRAP_REPEAT) || (wrapT != WRAP_CLAMP && wrapT != WRAP_REPEAT)) {
            throw new IllegalArgumentException();
        }
        NTVsetWrapping(wrapS, wrapT);
    }

    public int getWrappingS() {
        return NTVgetWrappingS();
    }

    public int getWrappingT() {
        return NTVgetWrappingT();
    }

    public void setBlending(int func) {
        if (func < FUNC_ADD || func > FUNC_REPLACE) {
            throw new IllegalArgumentException();
        }
        NTVsetBlending(func);
    }

    public int getBlending() {
        return NTVgetBlending();
    }

    public void setBlendColor(int rgb) {
        NTVsetBlendColor(rgb);
    }

    public int getBlendColor() {
        return NTVgetBlendColor();
    }

    static native int makeI(Image2D image);

    private native void closeI();

    private native void finalize();

    native void NTVsetImage(Image2D image);

    native int NTVgetImage();

    native void NTVsetFiltering(int levelFilter, int imageFilter);

    native int NTVgetLevelFilter();

    native int NTVgetImageFilter();

    native void NTVsetWrapping(int wrapS, int wrapT);

    native int NTVgetWrappingS();

    native int NTVgetWrappingT();

    native void NTVsetBlending(int func);

    native int NTVgetBlending();

    native void NTVsetBlendColor(int rgb);

    native int NTVgetBlendColor();
}
