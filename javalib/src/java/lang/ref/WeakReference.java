package java.lang.ref;

/**
 * Refers to an object without keeping it alive: once only weak references lead to
 * it, the collector clears them all in the same collection and get() answers null.
 */
public class WeakReference extends Reference {
    public WeakReference(Object referent) {
        super(referent);
        initializeWeakReference();
    }

    private native void initializeWeakReference();
}
