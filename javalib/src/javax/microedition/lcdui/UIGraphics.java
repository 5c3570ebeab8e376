package javax.microedition.lcdui;

/**
 * The clip, origin and context of a drawing onto the screen graphics, in the form the
 * graphics natives read: their field indexes are looked up once per run.
 */
final class UIGraphics {
    int _nClipX;
    int _nClipY;
    int _nClipW;
    int _nClipH;
    int _nId = -1;
    int _nOriginOffsetX;
    int _nOriginOffsetY;

    static {
        nativeInit();
    }

    private UIGraphics() {
    }

    private static native int nativeInit();
}
