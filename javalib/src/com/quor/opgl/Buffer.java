package com.quor.opgl;

/**
 * The native memory behind the OpenGL ES binding's buffers: count elements of
 * elementSize bytes, zero-filled, at an address that never moves, so that it can be
 * handed to the OpenGL ES library. The memory goes back when the buffer is collected.
 */
public abstract class Buffer {
    // Read by the natives: the address of the memory, 0 for none.
    int _nativeBuffer;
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

    public final int elementSize() {
        return elementSize;
    }

    /** The address handed to the OpenGL ES library; 0 for a buffer without elements. */
    protected final int address() {
        return _nativeBuffer;
    }

    /** Gives the memory back at once; the buffer has none afterwards. */
    protected native void finalize();

    private static native int nativeMemoryAlloc(int count, int elementSize);

    private static native void nativeInitialize();
}
