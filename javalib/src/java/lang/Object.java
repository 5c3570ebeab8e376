package java.lang;

/**
 * The root of the class hierarchy. getClass, hashCode, wait and notify are the VM's
 * natives.
 */
public class Object {
    public Object() {
    }

    public boolean equals(Object obj) {
        return this == obj;
    }

    public final native Class getClass();

    public native int hashCode();

    public final native void notify();

    public final native void notifyAll();

    public final void wait() throws InterruptedException {
        wait0(0);
    }

    public final void wait(long timeout) throws InterruptedException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        wait0(timeout);
    }

    public final void wait(long timeout, int nanos) throws InterruptedException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
        // The VM waits in milliseconds: a partial millisecond waits a whole one.
        if (nanos > 0 && timeout < Long.MAX_VALUE) {
            timeout++;
        }
        wait0(timeout);
    }

    private native void wait0(long timeout);

    public String toString() {
        return getClass().getName() + "@" + Integer.toHexString(hashCode());
    }
}
