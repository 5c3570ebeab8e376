package javax.microedition.m3g;

/** A two-dimensional image of one of five formats; mutable images can be updated. */
public class Image2D extends Object3D {
    public static final int ALPHA = 96;
    public static final int LUMINANCE = 97;
    public static final int LUMINANCE_ALPHA = 98;
    public static final int RGB = 99;
    public static final int RGBA = 100;

    public Image2D(int format, Object image) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (!(image instanceof javax.microedition.lcdui.Image)) {
            throw new IllegalArgumentException();
        }
        attach(makeI(format, image, bytesPerPixel(format)));
    }

    public Image2D(int format, int width, int height, byte[] image) {
        checkSize(format, width, height);
        if (image == null) {
            throw new NullPointerException();
        }
        if (image.length < width * height * bytesPerPixel(format)) {
            throw new IllegalArgumentException();
        }
        attach(makeI2(format, width, height, image));
    }

    public Image2D(int format, int width, int height, byte[] image, byte[] palette) {
        checkSize(format, width, height);
        if (image == null || palette == null) {
            throw new NullPointerException();
        }
        int bpp = bytesPerPixel(format);
        if (image.length < width * height || (palette.length < 256 * bpp && palette.length % bpp != 0)) {
            throw new IllegalArgumentException();
        }
        attach(makeI3(format, width, height, image, palette, palette.length));
    }

    public Image2D(int format, int width, int height) {
        checkSize(format, width, height);
        attach(makeI4(format, width, height));
    }

    Image2D(int peer) {
        super(peer);
    }

    /** Bytes a pixel of a format; IllegalArgumentException for no format. */
    static int bytesPerPixel(int format) {
        switch (format) {
        case ALPHA:
        case LUMINANCE:
            return 1;
        case LUMINANCE_ALPHA:
            return 2;
        case RGB:
            return 3;
        case RGBA:
            return 4;
        default:
            throw new IllegalArgumentException();
        }
    }

    private static void checkSize(int format, int width, int height) {
        bytesPerPixel(format);
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("image " + width + "x" + height + " has a side below 1");
        }
    }

    public void set(int x, int y, int width, int height, byte[] image) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (!isMutable()) {
            throw new IllegalStateException();
        }
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > getWidth() - width || y > getHeight() - height
                || image.length < width * height * bytesPerPixel(getFormat())) {
            throw new IllegalArgumentException();
        }
        NTVset(x, y, width, height, image);
    }

    public boolean isMutable() {
        return NTVisMutable();
    }

    public int getFormat() {
        return NTVgetFormat();
    }

    public int getWidth() {
        return NTVgetWidth();
    }

    public int getHeight() {
        return NTVgetHeight();
    }

    static native int makeI(int format, Object image, int bytesPerPixel);

    static native int makeI2(int format, int width, int height, byte[] pixels);

    static native int makeI3(int format, int width, int height, byte[] indices, byte[] palette, int paletteLength);

    static native int makeI4(int format, int width, int height);

    private native void closeI();

    private native void finalize();

    native int NTVset(int x, int y, int width, int height, byte[] pixels);

    native boolean NTVisMutable();

    native int NTVgetFormat();

    native int NTVgetWidth();

    native int NTVgetHeight();
}
