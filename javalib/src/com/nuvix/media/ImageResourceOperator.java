package com.nuvix.media;

/** The images stored in the handset, by list position and by id. */
public final class ImageResourceOperator {
    private ImageResourceOperator() {
    }

    public static int getResourceCount() {
        return nativeGetResourceCount();
    }

    /** The id of entry n, -1 when there is none. */
    public static int getID(int n) {
        return nativeGetID(n);
    }

    /** The list position of an id, -1 when no image has it. */
    public static int getIndex(int id) {
        return nativeGetIndex(id);
    }

    /** The file name of the image with this id. */
    public static String getResourceTitle(int id) {
        return nativeGetResourceTitle(id);
    }

    private static native int nativeGetResourceCount();

    private static native int nativeGetID(int n);

    private static native int nativeGetIndex(int id);

    private static native String nativeGetResourceTitle(int id);
}
