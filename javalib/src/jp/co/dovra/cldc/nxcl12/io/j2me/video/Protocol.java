package jp.co.dovra.cldc.nxcl12.io.j2me.video;

import com.nuvix.io.VideoConnection;
import com.ombrel.io.ConnectionImplFactory;
import java.io.IOException;
import javax.microedition.io.Connection;

/** "vvideo:": video recording with the handset's camera (see com.nuvix.io.VideoConnection). */
public class Protocol implements ConnectionImplFactory, VideoConnection {
    String videoFileName;
    int videoFileFormat;

    static {
        initializeFieldIndex();
    }

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new Protocol();
    }

    public int getAvailableVideoSizes() {
        return nativeQueryAvailableVideoSizes();
    }

    public int getVideoSize(int n, int[] size) {
        if (size == null || size.length < 2) {
            throw new IllegalArgumentException("size needs two elements");
        }
        return nativeGetVideoSize(n, size);
    }

    public boolean isSupported(int n, int use) {
        return nativeIsSupported(n, use);
    }

    public synchronized int capture(int parameter, int size) {
        return nativeCapture(parameter, size);
    }

    public synchronized String getFileName() {
        return videoFileName;
    }

    public synchronized int getFileFormat() {
        return videoFileFormat;
    }

    public void close() {
    }

    private static native void initializeFieldIndex();

    private static native int nativeQueryAvailableVideoSizes();

    private static native int nativeGetVideoSize(int n, int[] size);

    private static native boolean nativeIsSupported(int n, int use);

    private native int nativeCapture(int parameter, int size);
}
