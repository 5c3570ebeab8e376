/** An OutOfMemoryError while a throwable is made must not break later throws. */
public class OomThenThrow {
    static class Node {
        Node next;
    }

    static String throwInFullHeap() {
        try {
            int[] z = null;
            z[0] = 1;
            return "no exception";
        } catch (NullPointerException e) {
            return "NullPointerException";
        } catch (OutOfMemoryError e) {
            return "OutOfMemoryError";
        }
    }

    public static void main(String[] args) {
        Node chain = null;
        try {
            for (;;) {
                Node n = new Node();
                n.next = chain;
                chain = n;
            }
        } catch (OutOfMemoryError e) {
        }
        // Not even the NullPointerException fits: making it raises OutOfMemoryError.
        String full = throwInFullHeap();
        chain = null;
        System.out.println("full heap: " + full);
        for (int i = 0; i < 3; i++) {
            try {
                int[] z = null;
                z[0] = 1;
            } catch (NullPointerException e) {
                System.out.println("caught " + e.getClass().getName());
            }
        }
    }
}
