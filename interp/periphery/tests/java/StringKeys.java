import com.ombrel.util.StringKeyHashtable;
import java.util.Enumeration;
import java.util.Hashtable;

public class StringKeys {
    static void say(String s) {
        System.out.println(s);
    }

    static String describe(Throwable t) {
        // Every exception here is one of java.lang.
        return t.getClass().getName().substring("java.lang.".length());
    }

    public static void main(String[] args) {
        StringKeyHashtable t = new StringKeyHashtable();
        say("new: " + t.put("alpha", "1"));
        say("replace: " + t.put("alpha", "2") + " size " + t.size());
        // Another String object with the same characters, and one with an offset.
        String built = new String(new char[] {'a', 'l', 'p', 'h', 'a'});
        say("same chars: " + t.get(built));
        say("offset key: " + t.get("xalpha".substring(1)));
        say("missing: " + t.get("beta") + " " + t.containsKey("beta") + " " + t.containsKey("alpha"));
        // The general table finds what the native put, and the other way round.
        Hashtable general = t;
        say("as Hashtable: " + general.get("alpha"));

        String[] cases = {"null key get", "null key containsKey", "null key put", "null value put", "Integer key put"};
        for (int i = 0; i < cases.length; i++) {
            try {
                switch (i) {
                    case 0: t.get(null); break;
                    case 1: t.containsKey(null); break;
                    case 2: t.put(null, "v"); break;
                    case 3: t.put("k", null); break;
                    default: t.put(new Integer(3), "v"); break;
                }
                say(cases[i] + ": no exception");
            } catch (RuntimeException e) {
                say(cases[i] + ": " + describe(e));
            }
        }
        say("after refusals: size " + t.size() + " k " + t.containsKey("k"));

        // A table of capacity 1 has threshold 0: every new key past it makes put grow
        // the table before the native stores it.
        StringKeyHashtable small = new StringKeyHashtable(1);
        for (int i = 0; i < 40; i++) {
            small.put("key" + i, new Integer(i * i));
        }
        int found = 0;
        for (int i = 0; i < 40; i++) {
            Object v = small.get("key" + i);
            if (v != null && ((Integer) v).intValue() == i * i) {
                found++;
            }
        }
        say("grown: size " + small.size() + " found " + found);
        int listed = 0;
        for (Enumeration e = small.keys(); e.hasMoreElements();) {
            String key = (String) e.nextElement();
            if (small.containsKey(key)) {
                listed++;
            }
        }
        say("enumerated " + listed);
        say("removed " + small.remove("key7") + " then " + small.get("key7") + " size " + small.size());
    }
}
