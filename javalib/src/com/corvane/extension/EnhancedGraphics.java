package com.corvane.extension;

import javax.microedition.lcdui.Graphics;

/** Polylines and filled polygons on a Graphics, with the polygon vertex limit. */
public class EnhancedGraphics {
    static {
        initializeFieldIndex();
    }

    public EnhancedGraphics() {
    }

    public boolean isSupportedAntiAlias() {
        return nativeIsSupportedAntiAlias();
    }

    public int getMaxNumVerticesForPolygon() {
        return nativeGetMaxNumVerticesForPolygon();
    }

    /** The line through the first nPoints vertices; closed joins the last to the first. */
    public void drawPolyline(Graphics g, int[] xPoints, int[] yPoints, int nPoints, boolean closed) {
        check(g, xPoints, yPoints, nPoints);
        if (nPoints == 0) {
            return;
        }
        if (closed && nPoints > 1) {
            xPoints = closedCopy(xPoints, nPoints);
            yPoints = closedCopy(yPoints, nPoints);
            ++nPoints;
        }
        nativeDrawPolyline(g, xPoints, yPoints, nPoints, closed);
    }

    /** The even-odd fill of the first nPoints vertices; at most getMaxNumVerticesForPolygon(). */
    public void fillPolygon(Graphics g, int[] xPoints, int[] yPoints, int nPoints) {
        check(g, xPoints, yPoints, nPoints);
        if (nPoints > nativeGetMaxNumVerticesForPolygon()) {
            throw new IllegalArgumentException();
        }
        if (nPoints == 0) {
            return;
        }
        nativeFillPolygon(g, xPoints, yPoints, nPoints, false);
    }

    private static void check(Graphics g, int[] xPoints, int[] yPoints, int nPoints) {
        if (g == null || xPoints == null || yPoints == null) {
            throw new NullPointerException();
        }
        if (nPoints < 0) {
            throw new IllegalArgumentException();
        }
        if (nPoints > xPoints.length || nPoints > yPoints.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    private static int[] closedCopy(int[] points, int n) {
        int[] copy = new int[n + 1];
        System.arraycopy(points, 0, copy, 0, n);
        copy[n] = points[0];
        return copy;
    }

    private static native void initializeFieldIndex();

    private native boolean nativeIsSupportedAntiAlias();

    private native int nativeGetMaxNumVerticesForPolygon();

    private native void nativeDrawPolyline(Graphics g, int[] xPoints, int[] yPoints, int nPoints, boolean closed);

    private native void nativeFillPolygon(Graphics g, int[] xPoints, int[] yPoints, int nPoints, boolean flag);
}
