package com.ombrel.util;

import java.util.Enumeration;
import java.util.NoSuchElementException;

/**
 * A growable array of objects without locking, for library code that guards its own
 * data. Indexes outside 0..size()-1 raise ArrayIndexOutOfBoundsException.
 */
public class SimpleVector {
    protected Object[] elementData;
    protected int elementCount;

    public SimpleVector() {
        this(10);
    }

    public SimpleVector(int initialCapacity) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException();
        }
        elementData = new Object[initialCapacity];
    }

    public int size() {
        return elementCount;
    }

    public boolean isEmpty() {
        return elementCount == 0;
    }

    protected void ensureCapacity(int minimum) {
        if (minimum > elementData.length) {
            int grown = elementData.length * 2 + 1;
            Object[] bigger = new Object[grown < minimum ? minimum : grown];
            System.arraycopy(elementData, 0, bigger, 0, elementCount);
            elementData = bigger;
        }
    }

    private void check(int index, int limit) {
        if (index < 0 || index >= limit) {
            throw new ArrayIndexOutOfBoundsException(index);
        }
    }

    public Object elementAt(int index) {
        check(index, elementCount);
        return elementData[index];
    }

    public Object firstElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[0];
    }

    public Object lastElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[elementCount - 1];
    }

    public void addElement(Object obj) {
        ensureCapacity(elementCount + 1);
        elementData[elementCount++] = obj;
    }

    public void insertElementAt(Object obj, int index) {
        check(index, elementCount + 1);
        ensureCapacity(elementCount + 1);
        System.arraycopy(elementData, index, elementData, index + 1, elementCount - index);
        elementData[index] = obj;
        elementCount++;
    }

    public void setElementAt(Object obj, int index) {
        check(index, elementCount);
        elementData[index] = obj;
    }

    public void removeElementAt(int index) {
        check(index, elementCount);
        elementCount--;
        System.arraycopy(elementData, index + 1, elementData, index, elementCount - index);
        elementData[elementCount] = null;
    }

    public boolean removeElement(Object obj) {
        int i = indexOf(obj);
        if (i < 0) {
            return false;
        }
        removeElementAt(i);
        return true;
    }

    public void removeAllElements() {
        for (int i = 0; i < elementCount; i++) {
            elementData[i] = null;
        }
        elementCount = 0;
    }

    /** The first index of an element equal to obj (null matches null), or -1. */
    public int indexOf(Object obj) {
        for (int i = 0; i < elementCount; i++) {
            if (obj == null ? elementData[i] == null : obj.equals(elementData[i])) {
                return i;
            }
        }
        return -1;
    }

    public boolean contains(Object obj) {
        return indexOf(obj) >= 0;
    }

    public void copyInto(Object[] array) {
        System.arraycopy(elementData, 0, array, 0, elementCount);
    }

    public Enumeration elements() {
        return new SimpleVectorEnumerator(this);
    }

    /** Walks the elements present when each is asked for. */
    static final class SimpleVectorEnumerator implements Enumeration {
        private final SimpleVector vector;
        private int next;

        SimpleVectorEnumerator(SimpleVector vector) {
            this.vector = vector;
        }

        public boolean hasMoreElements() {
            return next < vector.elementCount;
        }

        public Object nextElement() {
            if (next >= vector.elementCount) {
                throw new NoSuchElementException();
            }
            return vector.elementData[next++];
        }
    }
}
