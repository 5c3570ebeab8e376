package com.nuvix.io;

import javax.microedition.io.Connection;

/** "barcode:": codes read with the handset's barcode reader function. */
public interface BarCodeConnection extends Connection {
    boolean isJanCodeSupported();

    boolean isQrCodeSupported();

    boolean isContinuousReadSupported();

    /** The launch result; 0 when a code was read, whose bytes getData then gives. */
    int read(int mode, int option);

    int getDataType();

    int getDataCount();

    byte[] getData();
}
