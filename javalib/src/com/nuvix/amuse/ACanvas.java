package com.nuvix.amuse;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/**
 * The older character-cell canvas: 8 x 8 palette-indexed cells drawn as sprite
 * characters into a frame buffer or as background cells into the virtual screen, which
 * scrolls; the frame buffer is shown on the screen. Cell commands are those of
 * com.ombrel.graphics.sprite.SpriteCanvas.
 */
public abstract class ACanvas extends Canvas {
    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    protected ACanvas() {
        nativeCreateInstance();
        nativeGetVirtualScreenContext();
    }

    public int getVirtualWidth() {
        return nativeGetVirtualWidth();
    }

    public int getVirtualHeight() {
        return nativeGetVirtualHeight();
    }

    /** Makes the tables and a black frame buffer of the given size. */
    public boolean startSprite(int numPalettes, int numPatterns, int width, int height) {
        return nativeStartSprite(numPalettes, numPatterns, width, height);
    }

    public void stopSprite() {
        nativeStopSprite();
    }

    public boolean setPalette(int index, int color) {
        return nativeSetPalette(index, color);
    }

    public boolean setPattern(int index, byte[] data) {
        return nativeSetPattern(index, data);
    }

    public boolean drawSpriteChar(int command, int x, int y) {
        return nativeDrawChar((short) command, (short) x, (short) y);
    }

    public boolean drawBackground(int command, int column, int row) {
        return nativeDrawBack((short) command, (short) column, (short) row);
    }

    public boolean scroll(int dx, int dy) {
        return nativeScroll(dx, dy);
    }

    public boolean copyArea(int sx, int sy, int width, int height, int dx, int dy) {
        return nativeCopyArea(sx, sy, width, height, dx, dy);
    }

    /** The frame buffer shown with its top-left at (x, y); false when it misses the screen. */
    public boolean drawFrameBuffer(int x, int y) {
        return nativeDrawFrameBuffer(x, y, getWidth(), getHeight());
    }

    /** The cells are the picture: nothing is painted over them. */
    protected void paint(Graphics g) {
    }

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private native int nativeCreateInstance();

    private native int nativeGetVirtualScreenContext();

    private native int nativeGetVirtualWidth();

    private native int nativeGetVirtualHeight();

    private native boolean nativeStartSprite(int numPalettes, int numPatterns, int width, int height);

    private native boolean nativeSetPalette(int index, int color);

    private native boolean nativeSetPattern(int index, byte[] data);

    private native boolean nativeDrawChar(short command, short x, short y);

    private native boolean nativeDrawBack(short command, short column, short row);

    private native boolean nativeScroll(int dx, int dy);

    private native boolean nativeCopyArea(int sx, int sy, int width, int height, int dx, int dy);

    private native boolean nativeDrawFrameBuffer(int x, int y, int screenWidth, int screenHeight);

    private native void nativeStopSprite();
}
