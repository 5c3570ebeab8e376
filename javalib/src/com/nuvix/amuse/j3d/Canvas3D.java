package com.nuvix.amuse.j3d;

import javax.microedition.lcdui.Graphics;

/** Helpers of the older 3D canvas API. */
public class Canvas3D {
    private Canvas3D() {
    }

    /** Points the graphics object at the whole current virtual screen. */
    public static native void initializeFieldIndex(Graphics g);

    /** Whether a sprite canvas has the screen (3D drawing is refused then). */
    public static native boolean isACanvasOnScreen();
}
