package com.ombrel.util;

import java.io.IOException;

/**
 * A ring of ints, for event words that a reader takes in the order they were written.
 * currentFill slots of buffer form the ring; a writer that outruns the reader
 * overwrites the oldest values.
 */
public class IntRingBuffer {
    private int readIndex;
    private int writeIndex;
    private int dataCount;
    private int currentFill;
    private int[] buffer;

    static {
        initializeFieldIndex();
    }

    public IntRingBuffer(int size) {
        if (size < 1) {
            throw new IllegalArgumentException();
        }
        buffer = new int[size];
        currentFill = size;
    }

    /** The number of ints stored and not yet read (at most the ring's size). */
    public synchronized int size() {
        return dataCount < currentFill ? dataCount : currentFill;
    }

    public synchronized boolean isEmpty() {
        return dataCount <= 0;
    }

    public synchronized void clear() {
        readIndex = 0;
        writeIndex = 0;
        dataCount = 0;
    }

    public synchronized void write(int value) {
        buffer[writeIndex] = value;
        advanceWrite(1);
    }

    /**
     * Writes five values one after another around the ring. A position outside the
     * array raises ArrayIndexOutOfBoundsException, leaving the values before it written.
     */
    public static native void write5(IntRingBuffer b, int v0, int v1, int v2, int v3, int v4);

    /** The oldest value; IOException when there is none. */
    public native int read() throws IOException;

    private static native void initializeFieldIndex();

    private void advanceWrite(int n) {
        writeIndex = (writeIndex + n) % currentFill;
        dataCount += n;
        dropOverwritten();
    }

    /** A full ring loses its oldest values: the reader starts at the oldest one kept. */
    private void dropOverwritten() {
        if (dataCount > currentFill) {
            dataCount = currentFill;
            readIndex = writeIndex;
        }
    }
}
