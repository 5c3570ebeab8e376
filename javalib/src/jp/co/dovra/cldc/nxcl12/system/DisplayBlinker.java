package jp.co.dovra.cldc.nxcl12.system;

/**
 * The display blinking of the first class library: while it is on the application drives
 * the backlight itself, until an incoming call, mail or alarm interrupts it.
 */
public final class DisplayBlinker {
    private DisplayBlinker() {
    }

    /** Switches the backlight while blinking; -2 once an interruption ended the blinking. */
    public static int setBacklightActive(boolean on) {
        return nativeSetBacklightActive(on);
    }

    public static void setInterrupted() {
        nativeSetInterruped();
    }

    public static boolean isInterrupted() {
        return nativeIsInterruped();
    }

    public static void setBlinking(boolean on) {
        nativeSetBlinking(on);
    }

    public static boolean getBlinking() {
        return nativeGetBlinking();
    }

    private static native int nativeSetBacklightActive(boolean on);

    private static native void nativeSetInterruped();

    private static native boolean nativeIsInterruped();

    private static native void nativeSetBlinking(boolean on);

    private static native boolean nativeGetBlinking();
}
