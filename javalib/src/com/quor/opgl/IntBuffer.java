package com.quor.opgl;

/** A direct buffer of 32-bit ints for the OpenGL ES binding, in the host's byte order. */
public final class IntBuffer extends Buffer {
    private IntBuffer(int n) {
        super(n, 4);
    }

    public static IntBuffer allocateDirect(int n) {
        checkSize(n);
        return new IntBuffer(n);
    }

    public int[] get(int index, int[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativeGet(_nativeBuffer, index, array, offset, count);
        return array;
    }

    public void put(int index, int[] array, int offset, int count) {
        if (array == null) {
            throw new NullPointerException();
        }
        checkTransfer(index, array.length, offset, count);
        nativePut(_nativeBuffer, index, array, offset, count);
    }

    private static native void nativeGet(int address, int index, int[] array, int offset, int count);

    private static native void nativePut(int address, int index, int[] array, int offset, int count);
}
