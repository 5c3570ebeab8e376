package com.nuvix.util;

import com.ombrel.micro.thread.NativeThreadJoinner;
import javax.microedition.lcdui.Image;

/**
 * Encodes a region of an image into the bytes of an image file. The encoding runs on a
 * platform worker thread; encode waits for it. Encoders take turns: one encoding at a time.
 */
public abstract class ImageEncoder {
    public static final int FORMAT_PNG = 0;
    public static final int FORMAT_JPEG = 1;

    private static final Object turn = new Object();

    int _nId;
    private boolean disposed;

    ImageEncoder() {
    }

    /** Whether this handset encodes the format (FORMAT_PNG or FORMAT_JPEG). */
    public static boolean isSupported(int format) {
        return nativeQueryFormatSupported(format) != 0;
    }

    /**
     * The region of the image (an off-screen image or any other) as an image file.
     * NullPointerException for a null image; IllegalArgumentException for an empty region
     * or one that leaves the image; IllegalStateException after dispose; RuntimeException
     * when the encoding fails.
     */
    public byte[] encode(Image image, int x, int y, int width, int height) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > image.getWidth() - width
                || y > image.getHeight() - height) {
            throw new IllegalArgumentException("region outside the image");
        }
        synchronized (turn) {
            if (disposed) {
                throw new IllegalStateException("encoder disposed");
            }
            int handle = NativeThreadJoinner.newHandle();
            initialize(handle);
            if (nativeEncodeOffscreen(_nId, image, x, y, width, height) != 0) {
                NativeThreadJoinner.release(handle);
                throw new RuntimeException("encoding refused");
            }
            int[] done = await(handle);
            if (done[0] < 0 || done[1] < 1) {
                nativeGetEncodedImage(_nId, null);  // frees the output
                throw new RuntimeException("encoding failed");
            }
            byte[] bytes = new byte[done[1]];
            if (nativeGetEncodedImage(_nId, bytes) != 0) {
                throw new RuntimeException("encoded image lost");
            }
            return bytes;
        }
    }

    /** Frees the encoder; later encodes throw IllegalStateException. */
    public void dispose() {
        synchronized (turn) {
            if (!disposed) {
                disposed = true;
                nativeDestroyInstance(_nId);
            }
        }
    }

    private static int[] await(int handle) {
        for (;;) {
            try {
                return NativeThreadJoinner.waitFor(handle);
            } catch (InterruptedException e) {
                // the worker reports in any case: keep waiting for it
            }
        }
    }

    private static native void initialize(int joinerHandle);

    private static native int nativeEncodeOffscreen(int encoder, Image image, int x, int y, int width, int height);

    private static native int nativeGetEncodedImage(int encoder, byte[] destination);

    private static native void nativeDestroyInstance(int encoder);

    private static native int nativeQueryFormatSupported(int format);
}
