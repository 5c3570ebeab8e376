package com.ombrel.micro.lcdui;

/** Screen options of the handset for the library's screens. */
public final class ScreenOption {
    private ScreenOption() {
    }

    /** Ends the VM run at once (exit code -127). */
    public static native void nativeSystemExit();

    /** Whether text runs right to left: never on this handset. */
    public static native boolean nativeIsRtl();
}
