import java.lang.ref.WeakReference;

/** A weak reference keeps its referent while something else does, and is cleared once nothing does. */
public class WeakReferenceTest {
    static WeakReference[] makeGarbage(int n) {
        WeakReference[] refs = new WeakReference[n];
        for (int i = 0; i < n; i++) {
            refs[i] = new WeakReference(new byte[64 + i]);
        }
        return refs;
    }

    static int cleared(WeakReference[] refs) {
        int n = 0;
        for (int i = 0; i < refs.length; i++) {
            if (refs[i].get() == null) {
                n++;
            }
        }
        return n;
    }

    public static void main(String[] args) {
        Object[] holder = new Object[1];
        holder[0] = new StringBuffer("kept");
        WeakReference kept = new WeakReference(holder[0]);
        System.out.println("before collection: " + kept.get());
        Runtime.getRuntime().gc();
        System.out.println("strongly held after collection: " + kept.get());

        WeakReference[] garbage = makeGarbage(50);
        System.out.println("garbage cleared before collection: " + cleared(garbage));
        Runtime.getRuntime().gc();
        System.out.println("garbage cleared after collection: " + cleared(garbage));

        holder[0] = null;
        Runtime.getRuntime().gc();
        System.out.println("released after collection: " + kept.get());

        // Two weak references to one object are cleared together.
        holder[0] = "x".toCharArray();
        WeakReference a = new WeakReference(holder[0]);
        WeakReference b = new WeakReference(holder[0]);
        System.out.println("same referent: " + (a.get() == b.get()));
        holder[0] = null;
        Runtime.getRuntime().gc();
        System.out.println("both cleared: " + (a.get() == null && b.get() == null));

        WeakReference none = new WeakReference(null);
        System.out.println("null referent: " + none.get());
        holder[0] = new Object();
        WeakReference manual = new WeakReference(holder[0]);
        manual.clear();
        System.out.println("after clear: " + manual.get() + ", object still here: " + (holder[0] != null));
    }
}
