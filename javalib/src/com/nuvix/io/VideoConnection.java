package com.nuvix.io;

import javax.microedition.io.Connection;

/** "vvideo:": videos recorded with the handset's camera. */
public interface VideoConnection extends Connection {
    int getAvailableVideoSizes();

    /** 0 with the width and height in size[0] and size[1], or -1. */
    int getVideoSize(int n, int[] size);

    boolean isSupported(int n, int use);

    /** The launch result; 0 when a video was recorded, whose file getFileName names. */
    int capture(int parameter, int size);

    String getFileName();

    int getFileFormat();
}
