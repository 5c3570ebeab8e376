import java.util.Enumeration;
import java.util.Hashtable;
import java.util.NoSuchElementException;

/** Hashtable put/get/remove, rehash and enumeration order, toString. */
public class HashtableTest {
    static String keys(Hashtable h) {
        StringBuffer b = new StringBuffer();
        for (Enumeration e = h.keys(); e.hasMoreElements();) {
            b.append(e.nextElement()).append(',');
        }
        return b.toString();
    }

    static String elements(Hashtable h) {
        StringBuffer b = new StringBuffer();
        for (Enumeration e = h.elements(); e.hasMoreElements();) {
            b.append(e.nextElement()).append(',');
        }
        return b.toString();
    }

    public static void main(String[] args) {
        Hashtable h = new Hashtable();
        for (int i = 0; i < 30; i++) {
            h.put("key" + (i * 7), new Integer(i));
            h.put(new Integer(i * 13), "v" + i);
            if (i % 5 == 0) {
                System.out.println(h.size() + " " + keys(h));
            }
        }
        System.out.println(h);
        System.out.println(elements(h));
        System.out.println(h.get("key21") + " " + h.get("nokey") + " " + h.get(new Integer(26)));
        System.out.println(h.put("key21", "replaced") + " " + h.get("key21"));
        System.out.println(h.remove("key21") + " " + h.remove("key21") + " " + h.size());
        System.out.println(h.containsKey("key14") + " " + h.containsKey("key15") + " " + h.contains("v3") + " " + h.contains("v99"));
        try { h.put("k", null); } catch (NullPointerException e) { System.out.println("put null value: NullPointerException"); }
        try { h.get(null); } catch (NullPointerException e) { System.out.println("get null key: NullPointerException"); }
        try { h.contains(null); } catch (NullPointerException e) { System.out.println("contains null: NullPointerException"); }
        try { new Hashtable(-1); } catch (IllegalArgumentException e) { System.out.println("new Hashtable(-1): " + e.getMessage()); }
        try {
            new Hashtable().keys().nextElement();
        } catch (NoSuchElementException e) {
            System.out.println("nextElement: NoSuchElementException " + e.getMessage());
        }
        Hashtable small = new Hashtable(0);
        String[] names = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
        for (int i = 0; i < names.length; i++) {
            small.put(names[i], new Integer(names[i].length()));
            System.out.println(small);
        }
        small.put(small, "self");
        small.remove(small);
        small.clear();
        System.out.println(small + " " + small.isEmpty() + " " + small.size());
    }
}
