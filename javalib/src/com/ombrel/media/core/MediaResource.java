package com.ombrel.media.core;

import java.io.IOException;

/**
 * The whole content of a file, registered as a media resource and handed to handlers by
 * its id. A native finalizer releases the resource when the object is collected.
 */
public class MediaResource extends MediaBuffer {
    int resourceID;

    static {
        nativeInitialize();
    }

    public MediaResource(String path) throws IOException {
        super(-1, null);
        if (path == null) {
            throw new IllegalArgumentException("path is null");
        }
        resourceID = nativeOpenResource(path);
        if (resourceID < 1) {
            throw new IOException("cannot read " + path);
        }
        mediaType = nativeDetectMediaType(resourceID);
    }

    public int getResourceID() {
        return resourceID;
    }

    public int getMediaType() {
        return mediaType;
    }

    public static native int nativeOpenResource(String path);

    public static native int nativeDetectMediaType(int resource);

    public static native int nativeCheckOpen(int handler, int resource);

    public static native int nativeCheckClose(int handler, int check);

    private static native void nativeInitialize();
}
