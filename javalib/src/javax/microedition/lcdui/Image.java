package javax.microedition.lcdui;

import java.io.IOException;
import java.io.InputStream;

/**
 * An image: immutable ones decoded from PNG or JPEG data or made from ARGB values or
 * other images, mutable ones (off-screen) drawn through their Graphics. The native
 * surface behind it is freed by a native finalizer when the image is collected.
 */
public class Image {
    /** The surface handle; -1 is none. Read by the graphics natives. */
    int _nId;
    int _nWidth;
    int _nHeight;
    /** A mutable image. */
    boolean isOffScreen;

    private static final int READ_CHUNK = 1024;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    Image(int handle, boolean mutable) {
        _nId = handle;
        isOffScreen = mutable;
        _nWidth = nativeGetImageWidth(handle, false);
        _nHeight = nativeGetImageHeight(handle, false);
    }

    /** The longest side a surface can be drawn on: clip corners are 16-bit. */
    private static final int MAX_SIDE = 32767;

    private static boolean drawableSize(int width, int height) {
        return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE;
    }

    public static Image createImage(int width, int height) {
        if (!drawableSize(width, height)) {
            throw new IllegalArgumentException();
        }
        Image image;
        try {
            image = new Image(nativeCreateOffScreen(width, height), true);
        } catch (OutOfMemoryError e) {
            collectUnusedImages();
            image = new Image(nativeCreateOffScreen(width, height), true);
        }
        // New off-screen surfaces are black; MIDP images start white.
        Graphics g = image.getGraphics();
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, width, height);
        return image;
    }

    public static Image createImage(Image source) {
        if (source == null) {
            throw new NullPointerException();
        }
        if (!source.isOffScreen) {
            return source;
        }
        return createImage(source, 0, 0, source._nWidth, source._nHeight, 0);
    }

    public static Image createImage(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        InputStream in = Image.class.getResourceAsStream(name);
        if (in == null) {
            throw new IOException();
        }
        try {
            return createImage(in);
        } finally {
            in.close();
        }
    }

    public static Image createImage(byte[] data, int offset, int length) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        try {
            return decode(data, offset, length);
        } catch (IOException e) {
            throw new IllegalArgumentException();
        }
    }

    public static Image createImage(Image image, int x, int y, int width, int height, int transform) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > image._nWidth - width || y > image._nHeight - height
                || transform < 0 || transform > 7) {
            throw new IllegalArgumentException();
        }
        if (!image.isOffScreen && transform == 0 && x == 0 && y == 0 && width == image._nWidth
                && height == image._nHeight) {
            return image;
        }
        try {
            return new Image(nativeCreateCroppedImage(image._nId, x, y, width, height, transform, image.isOffScreen),
                    false);
        } catch (OutOfMemoryError e) {
            collectUnusedImages();
            return new Image(nativeCreateCroppedImage(image._nId, x, y, width, height, transform, image.isOffScreen),
                    false);
        }
    }

    public static Image createImage(InputStream stream) throws IOException {
        if (stream == null) {
            throw new NullPointerException();
        }
        byte[] data = new byte[READ_CHUNK];
        int length = 0;
        for (;;) {
            if (length == data.length) {
                byte[] bigger = new byte[data.length * 2];
                System.arraycopy(data, 0, bigger, 0, length);
                data = bigger;
            }
            int n = stream.read(data, length, data.length - length);
            if (n < 0) {
                break;
            }
            length += n;
        }
        return decode(data, 0, length);
    }

    private static Image decode(byte[] data, int offset, int length) throws IOException {
        try {
            return new Image(nativeCreateImage(data, offset, length), false);
        } catch (OutOfMemoryError e) {
            collectUnusedImages();
            return new Image(nativeCreateImage(data, offset, length), false);
        }
    }

    /**
     * Surfaces live outside the Java heap, whose collections alone free them: when native
     * memory runs out, a collection gives back the surfaces of unreachable images.
     */
    private static void collectUnusedImages() {
        System.gc();
    }

    public static Image createRGBImage(int[] rgb, int width, int height, boolean processAlpha) {
        if (rgb == null) {
            throw new NullPointerException();
        }
        if (!drawableSize(width, height)) {
            throw new IllegalArgumentException();
        }
        if ((long) width * height > rgb.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        try {
            return new Image(nativeCreateRGBImage(rgb, width, height, processAlpha), false);
        } catch (OutOfMemoryError e) {
            collectUnusedImages();
            return new Image(nativeCreateRGBImage(rgb, width, height, processAlpha), false);
        }
    }

    public Graphics getGraphics() {
        if (!isOffScreen) {
            throw new IllegalStateException();
        }
        return new ExtensionGraphics(this);
    }

    public int getWidth() {
        return _nWidth;
    }

    public int getHeight() {
        return _nHeight;
    }

    public boolean isMutable() {
        return isOffScreen;
    }

    public void getRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height) {
        if (rgbData == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0) {
            return;
        }
        if (x < 0 || y < 0 || x > _nWidth - width || y > _nHeight - height
                || (scanlength < 0 ? -(long) scanlength : scanlength) < width) {
            throw new IllegalArgumentException();
        }
        long last = (long) (height - 1) * scanlength;
        long lowest = offset + Math.min(0, last);
        long highest = offset + Math.max(0, last) + width - 1;
        if (offset < 0 || lowest < 0 || highest >= rgbData.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        nativeGetRGBImage(_nId, rgbData, offset, 0, scanlength, x, y, width, height, isOffScreen);
    }

    private static native int nativeCreateImage(byte[] data, int offset, int length) throws IOException;
    private static native int nativeGetImageWidth(int handle, boolean screenSize);
    private static native int nativeGetImageHeight(int handle, boolean screenSize);
    private static native int nativeCreateOffScreen(int width, int height);
    private static native int nativeCreateRGBImage(int[] argb, int width, int height, boolean processAlpha);
    private static native int nativeCreateCroppedImage(int source, int x, int y, int width, int height,
            int transform, boolean opaque);
    private static native void nativeGetRGBImage(int handle, int[] argb, int offset, int ignored, int scanlength,
            int x, int y, int width, int height, boolean opaque);
    static native int nativeGetInvalidHandle();
    private static native void initializeFieldIndex();
    private static native void registNativeFinalizer();
}
