package java.lang.ref;

/**
 * The collector reads referent (word 2) and uses gcReserved (word 3) as its chain
 * link while it collects: keep this field order.
 */
public abstract class Reference {
    private Object referent;
    private int gcReserved;

    Reference(Object referent) {
        this.referent = referent;
    }

    public Object get() {
        return referent;
    }

    public void clear() {
        referent = null;
    }
}
