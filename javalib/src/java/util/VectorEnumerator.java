package java.util;

final class VectorEnumerator implements Enumeration {
    private final Vector vector;
    private int count;

    VectorEnumerator(Vector vector) {
        this.vector = vector;
    }

    public boolean hasMoreElements() {
        return count < vector.elementCount;
    }

    public Object nextElement() {
        synchronized (vector) {
            if (count < vector.elementCount) {
                return vector.elementData[count++];
            }
        }
        throw new NoSuchElementException("Vector Enumeration");
    }
}
