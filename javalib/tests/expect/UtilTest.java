import java.io.IOException;
import java.util.Enumeration;
import com.ombrel.util.Case;
import com.ombrel.util.Comparable;
import com.ombrel.util.DateParser;
import com.ombrel.util.IntRingBuffer;
import com.ombrel.util.Properties;
import com.ombrel.util.Rectangle;
import com.ombrel.util.RingBuffer;
import com.ombrel.util.SimpleVector;
import com.ombrel.util.SortedVector;

/** The VM maker's utility classes. */
public class UtilTest {
    static class Num implements Comparable {
        final int v;
        final String tag;

        Num(int v, String tag) {
            this.v = v;
            this.tag = tag;
        }

        public int compareTo(Object o) {
            return v - ((Num) o).v;
        }

        public String toString() {
            return v + tag;
        }
    }

    static String list(SimpleVector v) {
        StringBuffer s = new StringBuffer("[");
        for (Enumeration e = v.elements(); e.hasMoreElements();) {
            s.append(e.nextElement());
            if (e.hasMoreElements()) {
                s.append(' ');
            }
        }
        return s.append(']').toString();
    }

    static void date(String text) {
        try {
            System.out.println("date \"" + text + "\": " + DateParser.parse(text));
        } catch (IllegalArgumentException e) {
            System.out.println("date \"" + text + "\": IllegalArgumentException");
        }
    }

    public static void main(String[] args) throws IOException {
        String abc = "abc";
        System.out.println("toLower same object: " + (Case.toLower(abc) == abc));
        String lower = Case.toLower("MiXeD \u00c9T 9Z");
        System.out.println("toLower: " + lower.substring(0, 6) + (int) lower.charAt(6) + lower.substring(7)
            + ", null: " + Case.toLower(null));
        String upper = Case.toUpper("mixed \u00e9t 9z");
        System.out.println("toUpper: " + upper.substring(0, 6) + (int) upper.charAt(6) + upper.substring(7));

        SimpleVector v = new SimpleVector(1);
        for (int i = 0; i < 5; i++) {
            v.addElement("e" + i);
        }
        v.insertElementAt("first", 0);
        v.removeElementAt(3);
        v.removeElement("e4");
        v.addElement(null);
        System.out.println("vector: " + list(v) + " size " + v.size() + " indexOf(e3) " + v.indexOf("e3")
            + " indexOf(null) " + v.indexOf(null));
        try {
            v.elementAt(v.size());
            System.out.println("elementAt(size): no exception");
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("elementAt(size): ArrayIndexOutOfBoundsException");
        }

        SortedVector s = new SortedVector();
        int[] values = {5, 1, 4, 1, 9, 2, 6};
        for (int i = 0; i < values.length; i++) {
            s.add(new Num(values[i], i == 3 ? "b" : ""));
        }
        System.out.println("sorted: " + list(s) + " find(4) " + s.find(new Num(4, "")) + " find(3) " + s.find(new Num(3, "")));

        IntRingBuffer ring = new IntRingBuffer(4);
        ring.write(1);
        ring.write(2);
        System.out.println("ring read: " + ring.read() + " " + ring.read() + " empty " + ring.isEmpty());
        IntRingBuffer.write5(ring, 10, 11, 12, 13, 14);
        StringBuffer got = new StringBuffer();
        while (!ring.isEmpty()) {
            got.append(ring.read()).append(' ');
        }
        System.out.println("ring after write5 (oldest dropped): " + got);
        try {
            ring.read();
            System.out.println("read empty: no exception");
        } catch (IOException e) {
            System.out.println("read empty: IOException");
        }

        RingBuffer queue = new RingBuffer(2);
        for (int i = 0; i < 5; i++) {
            queue.put(new Integer(i));
        }
        System.out.println("queue: " + queue.get() + " " + queue.get() + " size " + queue.size() + " peek " + queue.peek());
        queue.clear();
        System.out.println("cleared: " + queue.get());

        Rectangle r = new Rectangle(10, 10, 20, 20);
        System.out.println("contains edges: " + r.contains(10, 10) + " " + r.contains(30, 30) + " " + r.contains(31, 30));
        System.out.println("intersects: " + r.intersects(new Rectangle(30, 30, 5, 5)) + " "
            + r.intersects(new Rectangle(29, 29, 5, 5)) + " line " + r.intersects(new Rectangle(15, 0, 0, 50)));
        System.out.println("intersection: " + r.intersection(new Rectangle(25, 0, 100, 15)) + " apart "
            + r.intersection(new Rectangle(100, 100, 5, 5)));
        System.out.println("union: " + r.union(new Rectangle(0, 40, 5, 5)) + " negative other "
            + r.union(new Rectangle(0, 0, -1, 5)) + " negative self " + new Rectangle(0, 0, -1, -1).union(r));
        System.out.println("saturated: " + Rectangle.intersection(new Rectangle(10, 0, Integer.MAX_VALUE, 5), 0, 0, 100, 100));

        date("Sun, 06 Nov 1994 08:49:37 GMT");
        date("Sunday, 06-Nov-94 08:49:37 GMT");
        date("Sun Nov  6 08:49:37 1994");
        date("Tue, 15 Dec 2026 15:31:21 +0900");
        date("Thu, 01 Jan 1970 00:00:00 GMT");
        date("Fri, 29 Feb 2008 12:00:00 GMT");
        date("Sat, 29 Feb 2009 12:00:00 GMT");
        date("Sun, 06 Nov 1994 25:00:00 GMT");
        date("yesterday");
        date("");

        String file = "# comment\n  MIDlet-Name = Demo App\nMIDlet-Version:1.0\n! other comment\n"
            + "long = first \\\n    second\nescaped\\ key=a\\tb\\u3042\\\\\nempty\n\r\nlast=end";
        Properties defaults = new Properties();
        defaults.setProperty("Vendor", "Ombrel");
        defaults.setProperty("MIDlet-Version", "0.0");
        Properties p = new Properties(defaults);
        p.load(new java.io.ByteArrayInputStream(file.getBytes("UTF-8")));
        String[] keys = {"MIDlet-Name", "MIDlet-Version", "long", "escaped key", "empty", "last", "Vendor", "none"};
        for (int i = 0; i < keys.length; i++) {
            String value = p.getProperty(keys[i]);
            StringBuffer shown = new StringBuffer();
            for (int k = 0; value != null && k < value.length(); k++) {
                char c = value.charAt(k);
                if (c < 32 || c > 126) {
                    shown.append("<").append(Integer.toHexString(c)).append(">");
                } else {
                    shown.append(c);
                }
            }
            System.out.println("property " + keys[i] + ": " + (value == null ? "null" : "[" + shown + "]"));
        }
        System.out.println("with default: " + p.getProperty("none", "fallback") + ", size " + p.size());
        int names = 0;
        for (Enumeration e = p.propertyNames(); e.hasMoreElements(); e.nextElement()) {
            names++;
        }
        System.out.println("property names: " + names);
        System.out.println("setProperty: " + p.setProperty("last", "changed") + " -> " + p.getProperty("last"));
    }
}