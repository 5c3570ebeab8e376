package com.ombrel.display;

import javax.microedition.midlet.MIDlet;

/**
 * The library's link to the handset display: which kind of displayable is shown, the
 * life-cycle state of a MIDlet, and the access classes, the system packages (such as
 * "com.nuvix.system") that the host lets use the display manager's protected services.
 */
public final class DisplayManager {
    /** Nothing is shown. */
    public static final int KIND_NONE = 0;

    static {
        nativeInit();
    }

    private DisplayManager() {
    }

    /**
     * Tells the display that a displayable of the given kind is now shown; kinds other
     * than KIND_NONE are told as the kind itself when primary is true and as the next
     * kind when it is false.
     */
    public static void displayableChanged(int kind, boolean primary) {
        nativeDisplayableChanged(kind, primary);
    }

    /** The MIDlet's state: 0 created, 1 active, 2 paused, 3 destroyed. */
    public static int getMIDletState(MIDlet midlet) {
        return nativeGetMIDletState(midlet);
    }

    /** The package name of access class index; IllegalArgumentException outside 0 to count - 1. */
    public static String getAccessClassName(int index) {
        return nativeGetAccessClassName(index);
    }

    /** The package names of the registered access classes, in registration order. */
    public static String[] getAccessClassNames() {
        String[] names = new String[nativeGetAccessClassNumber()];
        for (int i = 0; i < names.length; i++) {
            names[i] = nativeGetAccessClassName(i);
        }
        return names;
    }

    private static native void nativeInit();

    private static native void nativeDisplayableChanged(int kind, boolean primary);

    private static native int nativeGetMIDletState(MIDlet midlet);

    private static native int nativeGetAccessClassNumber();

    private static native String nativeGetAccessClassName(int index);
}
