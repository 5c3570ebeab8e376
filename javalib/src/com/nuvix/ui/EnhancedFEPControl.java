package com.nuvix.ui;

/** The front-end-processor control with the half-screen window. */
public class EnhancedFEPControl extends FEPControl {
    protected EnhancedFEPControl() {
    }

    /** Asks for a repaint of the whole screen. */
    protected static native void nativeNotifyRepaint();
}
