package com.nuvix.util;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * Drawing beside MIDP's Graphics: single pixels, regions of images under the eight
 * Sprite transforms (at their size or scaled to a destination size) and a
 * pseudo-transparent image. Anchors are the Graphics image anchors.
 */
public final class GraphicsUtil {
    /** Scaling modes of the scaled drawRegion. */
    public static final int SCALE_NEAREST = 0;
    public static final int SCALE_SMOOTH = 1;
    public static final int SCALE_FAST = 2;

    static {
        initialize();
    }

    private GraphicsUtil() {
    }

    /** The pixel of an image's Graphics as the screen shows it (0xRRGGBB). */
    public static native int getPixel(Graphics g, int x, int y);

    /** One pixel in the Graphics' colour, inside its clip. */
    public static native void setPixel(Graphics g, int x, int y);

    /** One pixel in the given colour, inside the clip; the Graphics' colour is kept. */
    public static native void setPixel(Graphics g, int x, int y, int color);

    public static void drawRegion(Graphics g, Image src, int x_src, int y_src, int width, int height,
            int transform, int x_dest, int y_dest, int anchor) {
        nativeDrawRegion1(g, src, x_src, y_src, width, height, transform, x_dest, y_dest, anchor);
    }

    public static void drawRegion(Graphics g, Image src, int x_src, int y_src, int width, int height,
            int transform, int x_dest, int y_dest, int dest_w, int dest_h, int anchor, int mode) {
        nativeDrawRegion2(g, src, x_src, y_src, width, height, transform, x_dest, y_dest, dest_w, dest_h, anchor,
                mode);
    }

    /** Draws the image at the anchor point; level 1 to 240. */
    public static native void drawPseudoTransparentImage(Graphics g, Image img, int x, int y, int anchor,
            short color, int level);

    private static native void initialize();

    private static native void nativeDrawRegion1(Graphics g, Image src, int x_src, int y_src, int width,
            int height, int transform, int x_dest, int y_dest, int anchor);

    private static native void nativeDrawRegion2(Graphics g, Image src, int x_src, int y_src, int width,
            int height, int transform, int x_dest, int y_dest, int dest_w, int dest_h, int anchor, int mode);
}
