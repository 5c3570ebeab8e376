package com.nuvix.media;

/** Media stored in the handset, named by id. */
public final class MediaPlayer {
    private MediaPlayer() {
    }

    /** The relative path of a stored resource, null when no resource has the id. */
    public static String getPath(int id) {
        return nativeGetPath(id);
    }

    private static native String nativeGetPath(int id);
}
