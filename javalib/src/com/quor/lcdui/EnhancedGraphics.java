package com.quor.lcdui;

import javax.microedition.lcdui.Graphics;

/** Polylines and filled polygons from a part of two coordinate arrays. */
public final class EnhancedGraphics {
    static {
        initializeFieldIndex();
    }

    private EnhancedGraphics() {
    }

    public static int getMaxNumVerticesForPolygon() {
        return nativeGetMaxNumVerticesForPolygon();
    }

    /** The open line through elements offset … offset + count − 1. */
    public static void drawPolyline(Graphics g, int[] xPoints, int[] yPoints, int offset, int count) {
        check(g, xPoints, yPoints, offset, count);
        if (count > 0) {
            nativeDrawPolyline(g, xPoints, yPoints, offset, count);
        }
    }

    /** The even-odd fill of elements offset … offset + count − 1; at most getMaxNumVerticesForPolygon(). */
    public static void fillPolygon(Graphics g, int[] xPoints, int[] yPoints, int offset, int count) {
        check(g, xPoints, yPoints, offset, count);
        if (count > nativeGetMaxNumVerticesForPolygon()) {
            throw new IllegalArgumentException();
        }
        if (count > 0) {
            nativeFillPolygon(g, xPoints, yPoints, offset, count);
        }
    }

    private static void check(Graphics g, int[] xPoints, int[] yPoints, int offset, int count) {
        if (g == null || xPoints == null || yPoints == null) {
            throw new NullPointerException();
        }
        if (count < 0) {
            throw new IllegalArgumentException();
        }
        if (offset < 0 || offset > xPoints.length - count || offset > yPoints.length - count) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    private static native void initializeFieldIndex();

    private static native int nativeGetMaxNumVerticesForPolygon();

    private static native void nativeDrawPolyline(Graphics g, int[] xPoints, int[] yPoints, int offset, int count);

    private static native void nativeFillPolygon(Graphics g, int[] xPoints, int[] yPoints, int offset, int count);
}
