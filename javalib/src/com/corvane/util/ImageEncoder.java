package com.corvane.util;

import javax.microedition.lcdui.Image;
import jp.co.dovra.cldc.cvcl20.NativeJoinnerThread;

/**
 * Encodes a region of an image into the bytes of an image file on the handset's encoder.
 * The encoding runs on a worker of the handset and takes its time; encode waits for it.
 * An encoding larger than the chosen size limit is made again at a lower quality until it
 * fits or the quality is used up.
 */
public abstract class ImageEncoder {
    /** No size limit beyond 1 MB, quality 90. */
    public static final int OPTION_DEFAULT = 0;

    private static final Object turn = new Object();

    private int handle;

    ImageEncoder(int handle) {
        if (handle < 0) {
            throw new IllegalStateException("encoder not available");
        }
        this.handle = handle;
    }

    /**
     * OPTION_DEFAULT, or a size limit in kilobytes: 6, 12, 30, 100, 200 or 300 (the
     * quality then starts at 90 and drops by 15 per retry). IllegalArgumentException for
     * any other option; IllegalStateException after dispose.
     */
    public void setEncodeOption(int option) {
        synchronized (turn) {
            checkOpen();
            if (nativeEncodeOption(handle, option) != 0) {
                throw new IllegalArgumentException("option " + option);
            }
        }
    }

    /**
     * The region of the image as the bytes of an image file, or null when it could not be
     * encoded within the size limit. NullPointerException for a null image;
     * IllegalArgumentException for an empty region or one outside the image.
     */
    public byte[] encodeOffscreen(Image image, int x, int y, int width, int height) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > image.getWidth() - width
                || y > image.getHeight() - height) {
            throw new IllegalArgumentException("region outside the image");
        }
        synchronized (turn) {
            checkOpen();
            for (;;) {
                NativeJoinnerThread.expect(handle);
                if (nativeEncodeOffscreen(handle, image, x, y, width, height) != 0) {
                    NativeJoinnerThread.forget(handle);
                    throw new RuntimeException("encoding refused");
                }
                int[] done = NativeJoinnerThread.await(handle);
                if (done[0] == -2) {
                    continue;  // too large: the encoder lowered its quality
                }
                if (done[0] != 0 || done[1] < 1) {
                    return null;
                }
                byte[] bytes = new byte[done[1]];
                if (nativeGetEncodedImage(handle, bytes) != 0) {
                    return null;
                }
                return bytes;
            }
        }
    }

    /** Frees the encoder; later calls throw IllegalStateException. */
    public void dispose() {
        synchronized (turn) {
            if (handle >= 0) {
                nativeDestroyEncoder(handle);
                handle = -1;
            }
        }
    }

    private void checkOpen() {
        if (handle < 0) {
            throw new IllegalStateException("encoder disposed");
        }
    }

    private static native void nativeDestroyEncoder(int encoder);

    private static native int nativeEncodeOption(int encoder, int option);

    private static native int nativeEncodeOffscreen(int encoder, Image image, int x, int y, int width, int height);

    private static native int nativeGetEncodedImage(int encoder, byte[] destination);
}
