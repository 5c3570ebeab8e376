package com.ombrel.media.core;

import java.io.IOException;

/**
 * Content read through a stream protocol: a stream of one stream control, named by its
 * id there. close() destroys the stream and drops its content record; a native finalizer
 * does the same for a stream the application dropped without closing.
 */
public class MediaStream extends MediaBuffer {
    int streamID;
    int streamControlID;

    static {
        initializeFieldIndex();
    }

    public MediaStream(int control, String locator, int mediaType) throws IOException {
        super(mediaType, null);
        if (locator == null) {
            throw new IllegalArgumentException("locator is null");
        }
        int id = nativeCreate(control, locator);
        if (id == 0) {
            throw new IOException("no stream for " + locator);
        }
        streamControlID = control;
        streamID = id;
    }

    public void connect() throws IOException {
        if (nativeConnect(streamControlID, streamID) < 0) {
            throw new IOException("stream not connected");
        }
    }

    public String getPermission() {
        return nativeGetPermission(streamControlID, streamID);
    }

    public String getMIMEType() {
        return nativeGetMIMEType(streamControlID, streamID);
    }

    /** Destroys the stream now; the object holds nothing native afterwards. */
    public synchronized void close() {
        if (streamControlID != 0) {
            nativeDestroy(streamControlID, streamID);
            streamControlID = 0;
        }
        setExtraDataID(0);
    }

    public int getStreamID() {
        return streamID;
    }

    public static native int nativeCreate(int control, String locator);

    public static native int nativeConnect(int control, int id);

    public static native String nativeGetPermission(int control, int id);

    public static native String nativeGetMIMEType(int control, int id);

    public static native int nativeDestroy(int control, int id);

    public static native int nativeCheckOpen(int handler, int a, int b);

    public static native int nativeCheckClose(int handler, int check);

    private static native void initializeFieldIndex();
}
