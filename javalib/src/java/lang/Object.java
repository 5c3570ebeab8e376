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

    private native void wait0(long timeout);

    public String toString() {
        return getClass().getName() + "@" + Integer.toHexString(hashCode());
    }
}
