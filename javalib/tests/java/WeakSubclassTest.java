import java.lang.ref.WeakReference;

/**
 * Fields that an application's WeakReference subclass adds are ordinary strong fields: what they
 * hold survives collections and moves with the heap, while the referent alone is weak.
 */
public class WeakSubclassTest {
    static class TaggedReference extends WeakReference {
        StringBuffer tag;
        int[] numbers;

        TaggedReference(Object referent, int i) {
            super(referent);
            tag = new StringBuffer("tag ").append(i);
            numbers = new int[] {i, i * i, i * i * i};
        }
    }

    public static void main(String[] args) {
        TaggedReference[] refs = new TaggedReference[40];
        for (int i = 0; i < refs.length; i++) {
            refs[i] = new TaggedReference(new byte[100], i);
        }
        // Enough garbage to make a small heap collect and compact many times.
        int churn = 0;
        for (int round = 0; round < 200; round++) {
            churn += new char[500 + round].length;
        }
        Runtime.getRuntime().gc();
        int intact = 0;
        for (int i = 0; i < refs.length; i++) {
            String expected = "tag " + i;
            int[] n = refs[i].numbers;
            if (refs[i].tag.toString().equals(expected) && n[0] == i && n[1] == i * i && n[2] == i * i * i) {
                intact++;
            }
        }
        System.out.println("churn " + churn);
        System.out.println("intact tags " + intact + " of " + refs.length);
        System.out.println("last tag " + refs[refs.length - 1].tag);
    }
}
