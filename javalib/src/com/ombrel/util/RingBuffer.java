package com.ombrel.util;

/**
 * A first-in first-out queue of objects in a ring that grows when full. get() on an
 * empty ring answers null; take() waits for an element.
 */
public class RingBuffer {
    private Object[] ring;
    private int head;
    private int count;

    public RingBuffer() {
        this(8);
    }

    public RingBuffer(int capacity) {
        ring = new Object[capacity < 1 ? 1 : capacity];
    }

    public synchronized int size() {
        return count;
    }

    public synchronized boolean isEmpty() {
        return count == 0;
    }

    public synchronized void put(Object obj) {
        if (count == ring.length) {
            Object[] bigger = new Object[ring.length * 2];
            for (int i = 0; i < count; i++) {
                bigger[i] = ring[(head + i) % ring.length];
            }
            ring = bigger;
            head = 0;
        }
        ring[(head + count) % ring.length] = obj;
        count++;
        notifyAll();
    }

    /** The oldest element without taking it, or null. */
    public synchronized Object peek() {
        return count == 0 ? null : ring[head];
    }

    /** Takes the oldest element, or answers null when there is none. */
    public synchronized Object get() {
        if (count == 0) {
            return null;
        }
        Object obj = ring[head];
        ring[head] = null;
        head = (head + 1) % ring.length;
        count--;
        return obj;
    }

    /** Takes the oldest element, waiting until there is one. */
    public synchronized Object take() throws InterruptedException {
        while (count == 0) {
            wait();
        }
        return get();
    }

    public synchronized void clear() {
        while (count > 0) {
            get();
        }
        head = 0;
    }
}
