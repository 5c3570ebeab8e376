package com.ombrel.graphics.sprite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/**
 * A canvas of 8 x 8 character cells in the manner of a tile-and-sprite video chip:
 * palette-indexed patterns are drawn as background cells into the virtual screen, or
 * as sprite characters into a frame buffer that is shown on the screen. A cell
 * command holds the pattern number (bits 0-7), a left-right flip (bit 8), a
 * top-bottom flip (bit 9), quarter turns (bits 10-11), transparency of palette index 0
 * (bit 12) and a palette group of 32 entries (bits 13-15).
 */
public abstract class SpriteCanvas extends Canvas {
    /** Bytes of one pattern: 8 rows of 8 palette indexes. */
    public static final int PATTERN_SIZE = 64;

    // Read by the natives.
    int numPalettes;
    int numPatterns;
    int fw;
    int fh;
    /** The colours setPalettes() loads (0xRRGGBB). */
    public int[] palettes;
    /** The patterns setPatterns() loads. */
    public byte[][] patterns;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    protected SpriteCanvas(int numPalettes, int numPatterns) {
        if (numPalettes < 1 || numPatterns < 1) {
            throw new IllegalArgumentException();
        }
        this.numPalettes = numPalettes;
        this.numPatterns = numPatterns;
        nativeCreateInstance();
        nativeGetVirtualScreenContext();
    }

    /** A cell command from its parts. */
    public static int createCharacterCommand(int pattern, boolean flipHorizontal, boolean flipVertical,
            int rotation, boolean transparent, int paletteGroup) {
        return (pattern & 0xFF) | (flipHorizontal ? 0x100 : 0) | (flipVertical ? 0x200 : 0) | (rotation & 3) << 10
                | (transparent ? 0x1000 : 0) | (paletteGroup & 7) << 13;
    }

    public int getVirtualWidth() {
        return nativeGetVirtualWidth();
    }

    public int getVirtualHeight() {
        return nativeGetVirtualHeight();
    }

    /** Makes the palette and pattern tables and a black frame buffer of the given size. */
    public boolean createFrameBuffer(int width, int height) {
        fw = width;
        fh = height;
        return nativeCreateFrameBuffer(width, height);
    }

    public void disposeFrameBuffer() {
        nativeStopSprite();
    }

    public boolean setPalette(int index, int color) {
        return nativeSetPalette(index, color);
    }

    public boolean setPalettes() {
        return nativeSetPalettes();
    }

    public boolean setPattern(int index, byte[] data) {
        return nativeSetPattern(index, data);
    }

    public boolean setPatterns() {
        return nativeSetPatterns();
    }

    /** A sprite character at pixel (x, y) of the frame buffer. */
    public boolean drawSpriteChar(int command, int x, int y) {
        return nativeDrawChar((short) command, (short) x, (short) y);
    }

    /** A background cell at cell (column, row) of the virtual screen. */
    public boolean drawBackground(int command, int column, int row) {
        return nativeDrawBack((short) command, (short) column, (short) row);
    }

    /** A region of the virtual screen copied into the frame buffer. */
    public boolean copyArea(int sx, int sy, int width, int height, int dx, int dy) {
        return nativeCopyArea(sx, sy, width, height, dx, dy);
    }

    /** The frame buffer shown on the screen with its top-left at (x, y); false when it misses the screen. */
    public boolean drawFrameBuffer(int x, int y) {
        return nativeDrawFrameBuffer(x, y, getWidth(), getHeight());
    }

    /** The virtual screen's content moved by (dx, dy). */
    public boolean copyFullScreen(int dx, int dy) {
        return nativeCopyFullScreen(dx, dy);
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

    private native boolean nativeCreateFrameBuffer(int width, int height);

    private native boolean nativeSetPalette(int index, int color);

    private native boolean nativeSetPalettes();

    private native boolean nativeSetPattern(int index, byte[] data);

    private native boolean nativeSetPatterns();

    private native boolean nativeDrawChar(short command, short x, short y);

    private native boolean nativeDrawBack(short command, short column, short row);

    private native boolean nativeCopyArea(int sx, int sy, int width, int height, int dx, int dy);

    private native boolean nativeDrawFrameBuffer(int x, int y, int screenWidth, int screenHeight);

    private native boolean nativeCopyFullScreen(int dx, int dy);

    private native void nativeStopSprite();
}
