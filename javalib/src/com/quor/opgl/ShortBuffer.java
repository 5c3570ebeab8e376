package com.quor.opgl;

/** A direct buffer of 16-bit shorts for the OpenGL ES binding, in the host's byte order. */
public final class ShortBuffer extends Buffer {
    private ShortBuffer(int n) {
        super(n, 2);
    }

    public static ShortBuffer allocateDirect(int n) {
        checkSize(n);
        return new ShortBuffer(n);
    }

    public short[] get(int index, short[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativeGet(_nativeBuffer, index, array, offset, count);
        return array;
    }

    public void put(int index, short[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativePut(_nativeBuffer, index, array, offset, count);
    }

    private static native void nativeGet(int address, int index, short[] array, int offset, int count);

    private static native void nativePut(int address, int index, short[] array, int offset, int count);
}
