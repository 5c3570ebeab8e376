package java.lang;

/**
 * The root of the class hierarchy. getClass, hashCode, wait and notify are bound to
 * the VM's natives as those come in; until then this class holds only what plain
 * bytecode can do.
 */
public class Object {
    public Object() {
    }

    public boolean equals(Object obj) {
        return this == obj;
    }

    /** A constant until the identity-hash native is bound: legal, only slower in tables. */
    public int hashCode() {
        return 0;
    }

    public String toString() {
        return "java.lang.Object";
    }
}
