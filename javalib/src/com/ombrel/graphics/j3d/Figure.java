package com.ombrel.graphics.j3d;

import java.io.IOException;

/** A figure (model) with its textures, posed from an action table. */
public class Figure {
    int _nId;
    Texture[] textures;
    ActionTable action_table_;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    public Figure(byte[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        _nId = nativeCreate(data);
        if (_nId == 0) {
            throw new IllegalArgumentException();
        }
    }

    public Figure(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        _nId = nativeCreateByResource(name);
        if (_nId == 0) {
            throw new IOException();
        }
    }

    public void setTexture(Texture texture) {
        if (texture == null) {
            throw new NullPointerException();
        }
        setTexture(new Texture[] {texture});
    }

    public void setTexture(Texture[] textures) {
        if (textures == null) {
            throw new NullPointerException();
        }
        for (int i = 0; i < textures.length; i++) {
            if (textures[i] == null) {
                throw new NullPointerException();
            }
            if (!textures[i].isForModel) {
                throw new IllegalArgumentException();
            }
        }
        Texture[] copy = new Texture[textures.length];
        System.arraycopy(textures, 0, copy, 0, textures.length);
        this.textures = copy;
    }

    public int getNumTextures() {
        return textures == null ? 0 : textures.length;
    }

    public void setPosture(ActionTable table, int action, int frame) {
        if (table == null) {
            throw new NullPointerException();
        }
        if (action < 0 || action >= table.getNumAction()) {
            throw new IllegalArgumentException();
        }
        action_table_ = table;
        nativeSetPosture(table._nId, action, frame);
    }

    public int getNumPattern() {
        return nativeGetNumPatterns();
    }

    public void setPattern(int pattern) {
        nativeSetPattern(pattern);
    }

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private static native int nativeCreate(byte[] data);

    private static native int nativeCreateByResource(String name);

    private native void nativeSetPosture(int table, int action, int frame);

    private native int nativeGetNumPatterns();

    private native void nativeSetPattern(int pattern);
}
