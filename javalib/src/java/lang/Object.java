package java.lang;

/**
 * The root of the class hierarchy. getClass and hashCode are the VM's natives; wait
 * and notify follow with the thread natives.
 */
public class Object {
    public Object() {
    }

    public boolean equals(Object obj) {
        return this == obj;
    }

    public final native Class getClass();

    public native int hashCode();

    public String toString() {
        return getClass().getName() + "@" + Integer.toHexString(hashCode());
    }
}
