package com.nuvix.util;

import com.ombrel.micro.thread.NativeThreadJoinner;
import javax.microedition.lcdui.Image;

/**
 * Image utilities of the handset library: colour effects that make a second image from
 * a source, and masked images made from an image and a PNG mask. Each runs as a job on
 * a platform worker thread; these methods wait for its end.
 *
 * On this handset the effects deliver an exact copy of the source (the level, parameter
 * and colour are accepted and not applied), and a masked image is an opaque-format copy
 * of the image once the mask is found to be a PNG image.
 */
public final class ImageUtil {
    /** The job's result when the mask is not a PNG image. */
    private static final int MASK_NOT_PNG = -10;
    private static final int TOKEN_BYTES = 26;

    static {
        initialize();
    }

    private ImageUtil() {
    }

    public static Image adjustBrightness(Image source, int level) {
        Image destination = destinationFor(source);
        int job = NativeThreadJoinner.newHandle();
        return finishEffect(job, nativeAdjustBrightness(job, source, level, destination), destination);
    }

    public static Image reverseColor(Image source) {
        Image destination = destinationFor(source);
        int job = NativeThreadJoinner.newHandle();
        return finishEffect(job, nativeReverseColor(job, source, destination), destination);
    }

    public static Image createMonotone(Image source, int parameter) {
        Image destination = destinationFor(source);
        int job = NativeThreadJoinner.newHandle();
        return finishEffect(job, nativeCreateMonotone(job, source, parameter, destination), destination);
    }

    public static Image createGrayScale(Image source) {
        Image destination = destinationFor(source);
        int job = NativeThreadJoinner.newHandle();
        return finishEffect(job, nativeCreateGrayScale(job, source, destination), destination);
    }

    public static Image overwrapColor(Image source, int color) {
        Image destination = destinationFor(source);
        int job = NativeThreadJoinner.newHandle();
        return finishEffect(job, nativeOverwrapColor(job, source, color, destination), destination);
    }

    /**
     * The image combined with a mask given as the bytes of a PNG image.
     * IllegalArgumentException when the mask is not a PNG image; RuntimeException when
     * the job cannot run (another masked-image job is still busy, or no memory).
     */
    public static Image createMaskedImage(Image image, byte[] mask) {
        if (image == null || mask == null) {
            throw new NullPointerException();
        }
        int job = NativeThreadJoinner.newHandle();
        int result;
        try {
            if (nativeCreateMaskedImageByBytes(mask, job, image) != 0) {
                NativeThreadJoinner.release(job);
                throw new RuntimeException("masked-image job refused");
            }
            result = await(job);
        } finally {
            nativeUnlockMaskBytes();
        }
        return takeMaskedImage(job, result);
    }

    private static Image takeMaskedImage(int job, int result) {
        if (result == MASK_NOT_PNG) {
            throw new IllegalArgumentException("mask is not a PNG image");
        }
        if (result < 0) {
            throw new RuntimeException("masked-image job failed: " + result);
        }
        byte[] token = new byte[TOKEN_BYTES];
        if (nativeGetMaskedImage(job, token) != 0) {
            throw new RuntimeException("masked image lost");
        }
        return Image.createImage(token, 0, token.length);
    }

    /**
     * The image combined with a mask read from the handset's data folders, named by its
     * path ("/ms/..." for the handset storage, "/mc/..." for the memory card).
     * IllegalArgumentException when the file is not a PNG image; RuntimeException when it
     * cannot be read or the job cannot run.
     */
    public static Image createMaskedImage(Image image, String maskFileName) {
        if (image == null || maskFileName == null) {
            throw new NullPointerException();
        }
        int job = NativeThreadJoinner.newHandle();
        int result;
        try {
            if (nativeCreateMaskedImage(job, image, maskFileName) != 0) {
                NativeThreadJoinner.release(job);
                throw new RuntimeException("masked-image job refused");
            }
            result = await(job);
        } finally {
            nativeUnlockMaskFileName();
        }
        return takeMaskedImage(job, result);
    }

    // The jobs copy pixel memory, so the destination shares the source's size and pixel
    // format: a new off-screen image for an off-screen source, an immutable copy otherwise.
    private static Image destinationFor(Image source) {
        if (source == null) {
            throw new NullPointerException();
        }
        if (source.isMutable()) {
            return Image.createImage(source.getWidth(), source.getHeight());
        }
        return Image.createImage(source);
    }

    private static Image finishEffect(int job, int started, Image destination) {
        if (started != 0) {
            NativeThreadJoinner.release(job);
            throw new RuntimeException("image job refused");
        }
        int result = await(job);
        if (result < 0) {
            throw new RuntimeException("image job failed: " + result);
        }
        return destination;
    }

    private static int await(int job) {
        for (;;) {
            try {
                return NativeThreadJoinner.waitFor(job)[0];
            } catch (InterruptedException e) {
                // the worker reports in any case: keep waiting for it
            }
        }
    }

    private static native void initialize();

    private static native int nativeAdjustBrightness(int job, Image source, int level, Image destination);

    private static native int nativeReverseColor(int job, Image source, Image destination);

    private static native int nativeCreateMonotone(int job, Image source, int parameter, Image destination);

    private static native int nativeCreateGrayScale(int job, Image source, Image destination);

    private static native int nativeOverwrapColor(int job, Image source, int color, Image destination);

    private static native int nativeCreateMaskedImageByBytes(byte[] mask, int job, Image image);

    private static native int nativeGetMaskedImage(int job, byte[] destination);

    private static native void nativeDisposeMaskedImage(int job);

    private static native void nativeUnlockMaskBytes();

    private static native int nativeCreateMaskedImage(int job, Image image, String maskFileName);

    private static native void nativeUnlockMaskFileName();
}
