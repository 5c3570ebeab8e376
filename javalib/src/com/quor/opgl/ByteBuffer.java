package com.quor.opgl;

/** A direct buffer of bytes for the OpenGL ES binding, in the host's byte order. */
public final class ByteBuffer extends Buffer {
    private ByteBuffer(int n) {
        super(n, 1);
    }

    public static ByteBuffer allocateDirect(int n) {
        checkSize(n);
        return new ByteBuffer(n);
    }

    public byte[] get(int index, byte[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativeGet(_nativeBuffer, index, array, offset, count);
        return array;
    }

    public void put(int index, byte[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativePut(_nativeBuffer, index, array, offset, count);
    }

    private static native void nativeGet(int address, int index, byte[] array, int offset, int count);

    private static native void nativePut(int address, int index, byte[] array, int offset, int count);
}
