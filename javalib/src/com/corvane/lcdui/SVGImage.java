package com.corvane.lcdui;

import java.io.IOException;
import javax.microedition.lcdui.Graphics;

/**
 * An SVG image. The handset draws a placeholder box where the image would be and keeps
 * the user transform that pan, rotate and zoom build, so that coordinates convert.
 */
public class SVGImage {
    private int id = -1;

    private SVGImage(int id) {
        this.id = id;
    }

    /**
     * The image that data describes: IOException for data that is no image,
     * OutOfMemoryError when there is no memory for it.
     */
    public static SVGImage createImage(byte[] data) throws IOException {
        if (data == null) {
            throw new NullPointerException();
        }
        return new SVGImage(nativeCreate(data, data.length));
    }

    /** 0 drawn; below 0 when the image cannot be drawn. */
    public int drawImage(Graphics g, int x, int y) {
        return nativeDraw(id, g, x, y);
    }

    public int getViewportWidth() {
        return nativeGetViewportWidth(id);
    }

    public int getViewportHeight() {
        return nativeGetViewportHeight(id);
    }

    /** 0 set; below 0 when the image refuses the size. */
    public int setViewportSize(int width, int height) {
        return nativeSetViewportSize(id, width, height);
    }

    public void pan(float tx, float ty) {
        nativePan(id, tx, ty);
    }

    /** Turns by angle degrees about (cx, cy). */
    public void rotate(float angle, float cx, float cy) {
        nativeRotate(id, angle, cx, cy);
    }

    public void zoom(float s) {
        nativeZoom(id, s);
    }

    public void resetUserTransform() {
        nativeResetUserTransform(id);
    }

    /** in[0], in[1] as user-space floats into out[0], out[1]. */
    public void toUserSpace(int[] in, float[] out) {
        nativeToUserSpace(id, in, out);
    }

    /** in[0], in[1] through the user transform into out[0], out[1]. */
    public void toViewportSpace(float[] in, int[] out) {
        nativeToViewportSpace(id, in, out);
    }

    protected native void finalize();

    private static native void nativeEnforceFinalize();

    private static native int nativeCreate(byte[] data, int length) throws IOException;
    private static native int nativeDraw(int image, Graphics g, int x, int y);
    private static native int nativeGetViewportWidth(int image);
    private static native int nativeGetViewportHeight(int image);
    private static native int nativeSetViewportSize(int image, int width, int height);
    private static native void nativePan(int image, float tx, float ty);
    private static native void nativeRotate(int image, float angle, float cx, float cy);
    private static native void nativeZoom(int image, float s);
    private static native void nativeResetUserTransform(int image);
    private static native void nativeToUserSpace(int image, int[] in, float[] out);
    private static native void nativeToViewportSpace(int image, float[] in, int[] out);
}
