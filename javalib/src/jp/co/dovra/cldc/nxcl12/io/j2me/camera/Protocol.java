package jp.co.dovra.cldc.nxcl12.io.j2me.camera;

import com.nuvix.io.CameraConnection;
import com.ombrel.io.ConnectionImplFactory;
import java.io.IOException;
import javax.microedition.io.Connection;

/** "camera:": captures through the handset's camera function (see com.nuvix.io.CameraConnection). */
public class Protocol implements ConnectionImplFactory, CameraConnection {
    private static final int MODE_FILE_NAME = 1;
    private static final int MODE_DATA = 2;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new Protocol();
    }

    public String capture(int kind, int size, int quality, int format, String fileName) {
        return nativeCapture(kind, size, quality, format, fileName, null, fileName == null ? 0 : MODE_FILE_NAME);
    }

    public String capture(int kind, int size, int quality, int format, byte[] data) {
        return nativeCapture(kind, size, quality, format, null, data, data == null ? 0 : MODE_DATA);
    }

    public int getCameraError() {
        return nativeGetCameraError();
    }

    public int getSupportedImageFormat() {
        return nativeGetSupportedImageFormat();
    }

    public int getAvailablePictureSizes(int kind) {
        return nativeQueryAvailablePictureSizes(kind);
    }

    public int getPictureSize(int kind, int n, int[] size) {
        if (size == null || size.length < 2) {
            throw new IllegalArgumentException("size needs two elements");
        }
        return nativeGetPictureSize(kind, n, size);
    }

    public void close() {
    }

    private static native String nativeCapture(int kind, int a, int b, int c, String fileName, byte[] data, int mode);

    private static native int nativeGetSupportedImageFormat();

    private static native int nativeQueryAvailablePictureSizes(int kind);

    private static native int nativeGetPictureSize(int kind, int n, int[] size);

    private static native int nativeGetCameraError();
}
