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
    public static void write5(IntRingBuffer b, int v0, int v1, int v2, int v3, int v4) {
        synchronized (b) {
            if (b.currentFill <= 0 || b.writeIndex < 0 || b.writeIndex >= b.buffer.length) {
                throw new ArrayIndexOutOfBoundsException();
            }
            int[] values = {v0, v1, v2, v3, v4};
            int at = b.writeIndex;
            for (int i = 0; i < 5; i++) {
                if (at < 0 || at >= b.buffer.length) {
                    b.writeIndex = at;
                    throw new ArrayIndexOutOfBoundsException(at);
                }
                b.buffer[at] = values[i];
                at = (at + 1) % b.currentFill;
            }
            b.writeIndex = at;
            b.dataCount += 5;
            b.dropOverwritten();
        }
    }

    /** The oldest value; IOException when there is none. */
    public synchronized int read() throws IOException {
        if (dataCount <= 0) {
            throw new IOException();
        }
        int value = buffer[readIndex];
        readIndex = (readIndex + 1) % currentFill;
        dataCount--;
        return value;
    }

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
