package com.ombrel.graphics.j3d;

import java.io.IOException;

/** A texture from an 8-bit BMP: a model texture, or a sphere map for environment mapping. */
public class Texture {
    int _nId;
    boolean isForModel;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    public Texture(byte[] data, boolean isForModel) {
        if (data == null) {
            throw new NullPointerException();
        }
        this.isForModel = isForModel;
        _nId = nativeCreate(data, isForModel);
        if (_nId == 0) {
            throw new IllegalArgumentException();
        }
    }

    public Texture(String name, boolean isForModel) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        this.isForModel = isForModel;
        _nId = nativeCreateByResource(name, isForModel);
        if (_nId == 0) {
            throw new IOException();
        }
    }

    public boolean isForModel() {
        return isForModel;
    }

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private native int nativeCreate(byte[] data, boolean isForModel);

    private native int nativeCreateByResource(String name, boolean isForModel);

    static native int nativeImageToBitmap(int job, javax.microedition.lcdui.Image image, int x, int y, int width,
            int height);

    static native int nativeGetImageData(int job, byte[] data);

    static native void nativeDisposeImageData(int job);
}
