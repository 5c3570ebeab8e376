package com.ombrel.graphics.j3d;

import java.io.IOException;
import java.io.InputStream;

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
            throw new IOException(refusal(name, isForModel));
        }
    }

    /** The largest side of a model texture and of a sphere map. */
    private static final int MODEL_SIDE = 256, SPHERE_SIDE = 64;

    /** Why the engine took no texture from the bitmap resource, as far as its header tells. */
    private static String refusal(String name, boolean isForModel) {
        int limit = isForModel ? MODEL_SIDE : SPHERE_SIDE;
        String kind = isForModel ? "texture" : "sphere texture";
        byte[] header = new byte[26];
        int length = 0;
        try {
            InputStream in = Texture.class.getResourceAsStream(name.startsWith("/") ? name : "/" + name);
            if (in != null) {
                for (int n; length < header.length && (n = in.read(header, length, header.length - length)) > 0;) {
                    length += n;
                }
                in.close();
            }
        } catch (IOException e) {
            length = 0;
        }
        if (length == header.length && header[0] == 'B' && header[1] == 'M') {
            long width = le32(header, 18);
            long height = Math.abs((long) le32(header, 22));
            if (width > limit || height > limit) {
                return "bitmap " + name + " of " + width + "x" + height + " exceeds the maximum " + kind + " side "
                        + limit;
            }
        }
        return "bitmap " + name + " is not an 8-bit BMP " + kind + " of sides 1 to " + limit;
    }

    private static int le32(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8 | (b[at + 2] & 0xFF) << 16 | (b[at + 3] & 0xFF) << 24;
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
