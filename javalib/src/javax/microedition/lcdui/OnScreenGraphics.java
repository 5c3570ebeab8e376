package javax.microedition.lcdui;

/** Direct drawing on the screen: the virtual screen goes to the LCD at the end. */
final class OnScreenGraphics {
    private OnScreenGraphics() {
    }

    static native void nativeStartDraw();

    static native void nativeEndDraw(boolean flush);
}
