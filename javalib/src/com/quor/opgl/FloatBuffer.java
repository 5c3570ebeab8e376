package com.quor.opgl;

/** A direct buffer of single-precision floats for the OpenGL ES binding, in the host's byte order. */
public final class FloatBuffer extends Buffer {
    private FloatBuffer(int n) {
        super(n, 4);
    }

    public static FloatBuffer allocateDirect(int n) {
        checkSize(n);
        return new FloatBuffer(n);
    }

    public float[] get(int index, float[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativeGet(_nativeBuffer, index, array, offset, count);
        return array;
    }

    public void put(int index, float[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativePut(_nativeBuffer, index, array, offset, count);
    }

    private static native void nativeGet(int address, int index, float[] array, int offset, int count);

    private static native void nativePut(int address, int index, float[] array, int offset, int count);
}
