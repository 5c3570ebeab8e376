package com.nuvix.io;

import javax.microedition.io.Connection;

/** "camera:": pictures and videos taken with the handset's camera. */
public interface CameraConnection extends Connection {
    int KIND_PICTURE = 1;
    int KIND_VIDEO = 2;

    /** The file the camera wrote, or null when the capture failed (see getCameraError). */
    String capture(int kind, int size, int quality, int format, String fileName);

    /** The same with the picture's bytes given instead of a file name. */
    String capture(int kind, int size, int quality, int format, byte[] data);

    int getCameraError();

    int getSupportedImageFormat();

    int getAvailablePictureSizes(int kind);

    /** 0 with the width and height in size[0] and size[1], or -1. */
    int getPictureSize(int kind, int n, int[] size);
}
