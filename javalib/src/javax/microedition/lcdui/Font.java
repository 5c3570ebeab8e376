package javax.microedition.lcdui;

import java.util.Hashtable;

/** A handset font: a record of the font engine made at the configured size of its class. */
public final class Font {
    public static final int STYLE_PLAIN = 0;
    public static final int STYLE_BOLD = 1;
    public static final int STYLE_ITALIC = 2;
    public static final int STYLE_UNDERLINED = 4;
    public static final int SIZE_SMALL = 8;
    public static final int SIZE_MEDIUM = 0;
    public static final int SIZE_LARGE = 16;
    public static final int FACE_SYSTEM = 0;
    public static final int FACE_MONOSPACE = 32;
    public static final int FACE_PROPORTIONAL = 64;
    public static final int FONT_STATIC_TEXT = 0;
    public static final int FONT_INPUT_TEXT = 1;

    // Read by the natives and the finalizer.
    int _nId;
    boolean isDefault;

    private final int face;
    private final int style;
    private final int size;

    private static Font defaultFont;
    private static final Hashtable fonts = new Hashtable();

    static {
        initializeIndex();
        registNativeFinalizer();
    }

    private Font(int handle, int face, int style, int size, boolean isDefault) {
        this._nId = handle;
        this.face = face;
        this.style = style;
        this.size = size;
        this.isDefault = isDefault;
    }

    public static Font getDefaultFont() {
        synchronized (fonts) {
            if (defaultFont == null) {
                defaultFont = new Font(nativeGetDefault(0), FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM, true);
            }
            return defaultFont;
        }
    }

    public static Font getFont(int fontSpecifier) {
        if (fontSpecifier != FONT_STATIC_TEXT && fontSpecifier != FONT_INPUT_TEXT) {
            throw new IllegalArgumentException();
        }
        return getDefaultFont();
    }

    public static Font getFont(int face, int style, int size) {
        if (face != FACE_SYSTEM && face != FACE_MONOSPACE && face != FACE_PROPORTIONAL) {
            throw new IllegalArgumentException("Unsupported face");
        }
        if ((style & ~(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINED)) != 0) {
            throw new IllegalArgumentException("Illegal style");
        }
        if (size != SIZE_SMALL && size != SIZE_MEDIUM && size != SIZE_LARGE) {
            throw new IllegalArgumentException("Unsupported size");
        }
        Integer key = new Integer(face | style | (size << 8));
        synchronized (fonts) {
            Font font = (Font) fonts.get(key);
            if (font == null) {
                font = new Font(nativeCreateFont(face | style, size), face, style, size, false);
                fonts.put(key, font);
            }
            return font;
        }
    }

    public int getStyle() {
        return style;
    }

    public int getSize() {
        return size;
    }

    public int getFace() {
        return face;
    }

    public boolean isPlain() {
        return style == STYLE_PLAIN;
    }

    public boolean isBold() {
        return (style & STYLE_BOLD) != 0;
    }

    public boolean isItalic() {
        return (style & STYLE_ITALIC) != 0;
    }

    public boolean isUnderlined() {
        return (style & STYLE_UNDERLINED) != 0;
    }

    public int getHeight() {
        return nativeGetHeight(_nId);
    }

    public int getBaselinePosition() {
        return nativeGetBaselinePosition(_nId);
    }

    public native int charWidth(char ch);

    public native int charsWidth(char[] ch, int offset, int length);

    public int stringWidth(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        return substringWidth(str, 0, str.length());
    }

    public native int substringWidth(String str, int offset, int len);

    int getHandle() {
        return _nId;
    }

    private static native void initializeIndex();

    private static native void registNativeFinalizer();

    private static native int nativeCreateFont(int faceAndStyle, int size);

    private static native int nativeGetHeight(int handle);

    private static native int nativeGetBaselinePosition(int handle);

    private static native int nativeGetDefault(int specifier);

    static native int nativeGetType(int handle);

    static native int nativeGetSize(int handle);

    static native int nativeGetInvalidHandle();
}
