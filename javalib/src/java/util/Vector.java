package java.util;

public class Vector {
    protected Object[] elementData;
    protected int elementCount;
    protected int capacityIncrement;

    public Vector() {
        this(10);
    }

    public Vector(int initialCapacity) {
        this(initialCapacity, 0);
    }

    public Vector(int initialCapacity, int capacityIncrement) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException();
        }
        elementData = new Object[initialCapacity];
        this.capacityIncrement = capacityIncrement;
    }

    private void grow(int minimum) {
        int capacity = capacityIncrement > 0 ? elementData.length + capacityIncrement : elementData.length * 2;
        if (capacity < minimum) {
            capacity = minimum;
        }
        Object[] grown = new Object[capacity];
        for (int i = 0; i < elementCount; i++) {
            grown[i] = elementData[i];
        }
        elementData = grown;
    }

    public synchronized int size() {
        return elementCount;
    }

    public synchronized boolean isEmpty() {
        return elementCount == 0;
    }

    public synchronized void addElement(Object obj) {
        if (elementCount == elementData.length) {
            grow(elementCount + 1);
        }
        elementData[elementCount++] = obj;
    }

    public synchronized Object elementAt(int index) {
        if (index >= elementCount) {
            throw new ArrayIndexOutOfBoundsException(index + " >= " + elementCount);
        }
        return elementData[index];
    }

    public synchronized int indexOf(Object obj) {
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

    public synchronized void removeElementAt(int index) {
        if (index >= elementCount || index < 0) {
            throw new ArrayIndexOutOfBoundsException(Integer.toString(index));
        }
        for (int i = index; i < elementCount - 1; i++) {
            elementData[i] = elementData[i + 1];
        }
        elementData[--elementCount] = null;
    }

    public synchronized boolean removeElement(Object obj) {
        int index = indexOf(obj);
        if (index < 0) {
            return false;
        }
        removeElementAt(index);
        return true;
    }

    public synchronized void removeAllElements() {
        for (int i = 0; i < elementCount; i++) {
            elementData[i] = null;
        }
        elementCount = 0;
    }

    public synchronized Enumeration elements() {
        return new VectorEnumerator(this);
    }
}
