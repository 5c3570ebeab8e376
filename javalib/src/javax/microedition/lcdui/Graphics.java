package javax.microedition.lcdui;

/**
 * Drawing on a canvas or a mutable image. The translation, the clip and the upper clip
 * live in the fields below; the natives turn them into the clip of the native context.
 */
public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 16;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;
    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    // Read and written by the natives.
    int WIDTH;
    int HEIGHT;
    int _nId;
    int _nIdScreen;
    int _nClipX;
    int _nClipY;
    int _nClipW;
    int _nClipH;
    int _nOriginOffsetX;
    int _nOriginOffsetY;
    int _nUpperClipX;
    int _nUpperClipY;
    int _nUpperClipW;
    int _nUpperClipH;
    int _nRGB;
    boolean _nIsGameScreen;

    private Font font;
    /** Keeps the target image, and so its surface, alive while this Graphics is. */
    private Image image;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    /** A Graphics over an image handle, or over the virtual screen for 0. */
    Graphics(int image, int width, int height) {
        _nIdScreen = image;
        _nId = nativeCreateGraphics(image);
        WIDTH = width;
        HEIGHT = height;
        reset();
    }

    /** A Graphics over a mutable image. */
    Graphics(Image image) {
        this(image._nId, image._nWidth, image._nHeight);
        this.image = image;
    }

    /** The state a paint call starts with: no translation, the whole target, black, the default font. */
    void reset() {
        _nOriginOffsetX = 0;
        _nOriginOffsetY = 0;
        setUpperClip(0, 0, WIDTH, HEIGHT);
        setClip(0, 0, WIDTH, HEIGHT);
        setColor(0);
        setStrokeStyle(SOLID);
        setFont(null);
    }

    public native void translate(int x, int y);

    public int getTranslateX() {
        return _nOriginOffsetX;
    }

    public int getTranslateY() {
        return _nOriginOffsetY;
    }

    public int getColor() {
        return _nRGB;
    }

    public int getRedComponent() {
        return (_nRGB >> 16) & 0xFF;
    }

    public int getGreenComponent() {
        return (_nRGB >> 8) & 0xFF;
    }

    public int getBlueComponent() {
        return _nRGB & 0xFF;
    }

    public native int getGrayScale();

    public native void setColor(int red, int green, int blue);

    public native void setColor(int RGB);

    public native void setGrayScale(int value);

    public Font getFont() {
        return font;
    }

    public native void setStrokeStyle(int style);

    public native int getStrokeStyle();

    public void setFont(Font font) {
        if (font == null) {
            font = Font.getDefaultFont();
        }
        this.font = font;
        nativeSetFont(font.getHandle());
    }

    public int getClipX() {
        return _nClipX;
    }

    public int getClipY() {
        return _nClipY;
    }

    public int getClipWidth() {
        return _nClipW;
    }

    public int getClipHeight() {
        return _nClipH;
    }

    public native void clipRect(int x, int y, int width, int height);

    public native void setClip(int x, int y, int width, int height);

    public native void drawLine(int x1, int y1, int x2, int y2);

    public native void fillRect(int x, int y, int width, int height);

    public native void drawRect(int x, int y, int width, int height);

    public native void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawString(String str, int x, int y, int anchor);

    public native void drawSubstring(String str, int offset, int len, int x, int y, int anchor);

    public native void drawChar(char character, int x, int y, int anchor);

    public native void drawChars(char[] data, int offset, int length, int x, int y, int anchor);

    public native void copyArea(int x_src, int y_src, int width, int height, int x_dest, int y_dest, int anchor);

    public native void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3);

    public native void drawImage(Image img, int x, int y, int anchor);

    public native void drawRegion(Image src, int x_src, int y_src, int width, int height, int transform, int x_dest,
            int y_dest, int anchor);

    public native void drawRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height,
            boolean processAlpha);

    public native int getDisplayColor(int color);

    native void setUpperClip(int x, int y, int width, int height);

    native void clearRect();

    private native void nativeSetFont(int font);

    private static native int nativeCreateGraphics(int image);

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    static native int nativeGetInvalidHandle();
}
