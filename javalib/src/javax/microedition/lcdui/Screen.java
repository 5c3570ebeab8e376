package javax.microedition.lcdui;

/** The high-level screens (forms, lists, text boxes, alerts). */
public abstract class Screen extends Displayable {
    Screen() {
    }

    void paintScreen(int x, int y, int w, int h) {
    }

    static native void nativeSystemExit();
}
