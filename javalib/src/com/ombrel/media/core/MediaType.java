package com.ombrel.media.core;

/** A media handler, found by id, by MIME type or from the content's first bytes. */
public final class MediaType {
    /** The handler's descriptor, as the natives know it; 0 is none. */
    int controllerID;
    private final int id;

    static {
        nativeInitialize();
    }

    private MediaType(int id, int controllerID) {
        this.id = id;
        this.controllerID = controllerID;
    }

    /** The handler with this id, or null. */
    public static MediaType forId(int id) {
        int handler = nativeDetectControl(id);
        return handler == 0 ? null : new MediaType(id, handler);
    }

    /** The first handler that takes these bytes, or null. */
    public static MediaType fromData(byte[] data) {
        int id = nativeDetectFromData(data);
        return id < 0 ? null : forId(id);
    }

    /** The handler of a MIME type (parameters after ';' ignored), or null. */
    public static MediaType fromMimeType(String mime) {
        int semicolon = mime.indexOf(';');
        String bare = (semicolon < 0 ? mime : mime.substring(0, semicolon)).trim().toLowerCase();
        MediaType[] types = all();
        for (int i = 0; i < types.length; i++) {
            if (types[i].getMimeType().equals(bare)) {
                return types[i];
            }
        }
        return null;
    }

    public static MediaType[] all() {
        int[] ids = nativeGetSupportedTypes();
        MediaType[] types = new MediaType[ids.length];
        for (int i = 0; i < ids.length; i++) {
            types[i] = forId(ids[i]);
        }
        return types;
    }

    public int getId() {
        return id;
    }

    public int getHandler() {
        return controllerID;
    }

    public String getMimeType() {
        return nativeGetMimeType(controllerID);
    }

    private static native void nativeInitialize();

    private static native int nativeDetectFromData(byte[] data);

    private static native boolean nativeCanStream(int handler);

    private static native int nativeDetectControl(int id);

    private static native String nativeGetMimeType(int handler);

    private static native int[] nativeGetSupportedTypes();
}
