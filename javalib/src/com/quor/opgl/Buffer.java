package com.quor.opgl;

/**
 * The native memory behind the OpenGL ES binding's buffers: count elements of
 * elementSize bytes, zero-filled, at an address that never moves, so that it can be
 * handed to the OpenGL ES library. The memory goes back when the buffer is collected.
 */
public abstract class Buffer {
    // Read by the natives: the handle of the memory, 0 for none.
    int _nativeBuffer;
    // The window of elements that OpenGL ES calls use; read by the binding's natives.
    int _boundsOffset;
    int _boundsLength;
    private final int capacity;
    private final int elementSize;

    static {
        nativeInitialize();
    }

    protected Buffer(int capacity, int elementSize) {
        if (capacity < 0 || elementSize < 1) {
            throw new IllegalArgumentException();
        }
        this.capacity = capacity;
        this.elementSize = elementSize;
        this._boundsLength = capacity;
        if (capacity == 0) {
            return;
        }
        if ((long) capacity * elementSize > 32 * 1024 * 1024) {
            throw new OutOfMemoryError();
        }
        int address = nativeMemoryAlloc(capacity, elementSize);
        if (address == 0) {
            // Collected buffers give their memory back: once more after a collection.
            System.gc();
            address = nativeMemoryAlloc(capacity, elementSize);
        }
        if (address == 0) {
            throw new OutOfMemoryError();
        }
        _nativeBuffer = address;
    }

    public final int capacity() {
        return capacity;
    }

    /** The capacity in elements. */
    public final int length() {
        return capacity;
    }

    public final void setBounds(int offset, int length) {
        if (offset < 0 || offset >= capacity) {
            throw new IndexOutOfBoundsException("invalid offset");
        }
        if (length <= 0 || offset + length > capacity || offset + length < 0) {
            throw new IndexOutOfBoundsException("invalid length");
        }
        _boundsOffset = offset;
        _boundsLength = length;
    }

    public final void resetBounds() {
        _boundsOffset = 0;
        _boundsLength = capacity;
    }

    /** Throws unless index..index+count lies in the buffer and offset..offset+count in an array of arrayLength. */
    final void checkTransfer(int index, int arrayLength, int offset, int count) {
        if (index < 0 || offset < 0 || count < 0 || index + count > capacity || index + count < 0
                || offset + count > arrayLength || offset + count < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (count > 0 && _nativeBuffer == 0) {
            // Its memory went back with finalize(): nothing may be read or written there.
            throw new IllegalStateException("buffer is freed");
        }
    }

    static void checkSize(int n) {
        if (n <= 0) {
            throw new IllegalArgumentException("size <= 0");
        }
    }

    public final int elementSize() {
        return elementSize;
    }

    /** The handle of the memory handed to the OpenGL ES library; 0 for a buffer without elements. */
    protected final int address() {
        return _nativeBuffer;
    }

    /** Gives the memory back at once; the buffer has none afterwards. */
    protected native void finalize();

    private static native int nativeMemoryAlloc(int count, int elementSize);

    private static native void nativeInitialize();
}
