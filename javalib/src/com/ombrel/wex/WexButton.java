package com.ombrel.wex;

/**
 * The toolkit's push button: a text, an image or an off-screen image in a raised
 * frame. Pressing and releasing select (or the pointer) posts PUSHED with
 * (pressed, released): (1, 0) on the press and (0, 1) on the release.
 */
public class WexButton extends WexComponent {
    private static final boolean registered = nativeInit();
    public static final int BUTTON_NO = nativeGetButtonNo();
    public static final int PUSHED = nativeGetPushed();

    public WexButton(int userData) {
        wexHandle = nativeCreate(userData);
    }

    /** Releases the engine component at once instead of at collection. */
    public void dispose() {
        if (wexHandle != -1) {
            nativeDelete(wexHandle);
            wexHandle = -1;
        }
    }

    /** The text to show; null shows none. */
    public native void setText(String text);

    /** An image handle shown instead of a text; -1 for none. */
    public native void setImage(int image);

    /** An off-screen image handle shown instead of a text; -1 for none. */
    public native void setOffScreen(int image);

    public native boolean isPressed();

    public native void setPressed(boolean pressed);

    private static native boolean nativeInit();

    private static native int nativeCreate(int userData);

    private static native void nativeDelete(int handle);

    private static native int nativeGetButtonNo();

    private static native int nativeGetPushed();
}
