package jp.co.dovra.cldc.nxcl12.io.j2me.barcode;

import com.nuvix.io.BarCodeConnection;
import com.ombrel.io.ConnectionImplFactory;
import java.io.IOException;
import javax.microedition.io.Connection;

/** "barcode:": the handset's barcode reader (see com.nuvix.io.BarCodeConnection). */
public class Protocol implements ConnectionImplFactory, BarCodeConnection {
    int dataType;
    int dataCount;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new Protocol();
    }

    public boolean isJanCodeSupported() {
        return nativeQueryIfJanCodeSupported();
    }

    public boolean isQrCodeSupported() {
        return nativeQueryIfQrCodeSupported();
    }

    public boolean isContinuousReadSupported() {
        return nativeQueryIfContinuousReadSupported();
    }

    public synchronized int read(int mode, int option) {
        return nativeReadBarCode(mode, option);
    }

    public synchronized int getDataType() {
        return dataType;
    }

    public synchronized int getDataCount() {
        return dataCount;
    }

    public byte[] getData() {
        byte[] data = new byte[nativeGetLength(0)];
        return nativeGetData(0, data) < 0 ? null : data;
    }

    public void close() {
    }

    private static native boolean nativeQueryIfJanCodeSupported();

    private static native boolean nativeQueryIfQrCodeSupported();

    private static native boolean nativeQueryIfContinuousReadSupported();

    private native int nativeReadBarCode(int mode, int option);

    private static native int nativeGetLength(int kind);

    private static native int nativeGetData(int kind, byte[] data);
}
