package com.nuvix.system;

import javax.microedition.lcdui.Image;

/**
 * The handset's sub-display: its size and colours, the part of the main display it
 * mirrors, and its wall paper. A handset without one answers zero sizes.
 */
public final class SubDisplay {
    private int _width;
    private int _height;
    private int _fullWidth;
    private int _fullHeight;
    private int _numColors;
    private boolean _isColor;
    private final int index;

    private SubDisplay(int index) {
        this.index = index;
    }

    /** The sub-display of that index, or null when the handset has none of it. */
    public static SubDisplay getSubDisplay(int index) {
        SubDisplay d = new SubDisplay(index);
        return d.nativeGetDeviceInfo(index) ? d : null;
    }

    public int getWidth() {
        return _width;
    }

    public int getHeight() {
        return _height;
    }

    public int getFullWidth() {
        return _fullWidth;
    }

    public int getFullHeight() {
        return _fullHeight;
    }

    public int numColors() {
        return _numColors;
    }

    public boolean isColor() {
        return _isColor;
    }

    /**
     * Mirrors the main display from (x, y) on the sub-display: 0, -1 for a bad origin,
     * -100 without a sub-display.
     */
    public int setViewPort(int x, int y) {
        return nativeSetViewPort(index, x, y, 0, 0, 0, 0);
    }

    public boolean releaseViewPort() {
        return nativeReleaseViewPort(index);
    }

    /** The wall paper shown while the application is away; null takes the request back. */
    public boolean setWallPaperImage(Image image) {
        return nativeSetWallPaperImage(index, image);
    }

    private native boolean nativeGetDeviceInfo(int index);

    private native int nativeSetViewPort(int index, int x, int y, int a, int b, int c, int d);

    private native boolean nativeReleaseViewPort(int index);

    private native boolean nativeSetWallPaperImage(int index, Image image);
}
