package com.ombrel.graphics.m3g;

import java.io.IOException;

/** Arrays of the sizes that files claim, made only once the heap can hold them. */
public final class HeapArrays {
    private HeapArrays() {
    }

    /**
     * A new array of the size a file claims; what the message names is the array's use.
     * A claim larger than the heap, or one the heap has no room for, is an IOException.
     */
    public static byte[] allocate(int size, String what) throws IOException {
        long heap = Runtime.getRuntime().totalMemory();
        if (size > heap) {
            throw new IOException(what + " of " + size + " bytes is larger than the heap (" + heap + " bytes)");
        }
        try {
            return new byte[size];
        } catch (OutOfMemoryError e) {
            throw new IOException("no room in the heap for the " + what + " of " + size + " bytes");
        }
    }
}
