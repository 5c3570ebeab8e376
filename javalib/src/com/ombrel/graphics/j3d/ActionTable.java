package com.ombrel.graphics.j3d;

import java.io.IOException;

/** The actions of a figure: per action a number of frames of bone postures. */
public class ActionTable {
    int _nId;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    public ActionTable(byte[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        _nId = nativeCreate(data);
        if (_nId == 0) {
            throw new IllegalArgumentException();
        }
    }

    public ActionTable(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        _nId = nativeCreateByResource(name);
        if (_nId == 0) {
            throw new IOException();
        }
    }

    public native int getNumAction();

    public int getNumFrame(int action) {
        if (action < 0 || action >= getNumAction()) {
            throw new IllegalArgumentException();
        }
        return nativeGetNumFrame(action);
    }

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private static native int nativeCreate(byte[] data);

    private static native int nativeCreateByResource(String name);

    private native int nativeGetNumFrame(int action);
}
