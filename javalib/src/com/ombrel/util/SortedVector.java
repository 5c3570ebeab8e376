package com.ombrel.util;

/**
 * A SimpleVector kept in ascending order of Comparable elements. Equal elements stay in
 * the order they were added. Elements must not be null.
 */
public class SortedVector extends SimpleVector {
    public SortedVector() {
    }

    public SortedVector(int initialCapacity) {
        super(initialCapacity);
    }

    /** Adds at its place in the order and answers the index. */
    public int add(Comparable obj) {
        if (obj == null) {
            throw new NullPointerException();
        }
        int low = 0;
        int high = elementCount;
        while (low < high) {
            int mid = (low + high) >>> 1;
            if (((Comparable) elementData[mid]).compareTo(obj) <= 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        insertElementAt(obj, low);
        return low;
    }

    /** Keeps the order: the same as add. */
    public void addElement(Object obj) {
        add((Comparable) obj);
    }

    /** The index of an element that compares equal to key, or -1. */
    public int find(Comparable key) {
        int low = 0;
        int high = elementCount - 1;
        while (low <= high) {
            int mid = (low + high) >>> 1;
            int c = ((Comparable) elementData[mid]).compareTo(key);
            if (c < 0) {
                low = mid + 1;
            } else if (c > 0) {
                high = mid - 1;
            } else {
                return mid;
            }
        }
        return -1;
    }
}
