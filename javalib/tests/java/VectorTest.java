import java.util.Enumeration;
import java.util.EmptyStackException;
import java.util.NoSuchElementException;
import java.util.Stack;
import java.util.Vector;

/** Vector growth, bounds exceptions and their messages, toString; Stack. */
public class VectorTest {
    static String name(Throwable t) {
        if (t instanceof ArrayIndexOutOfBoundsException) {
            return "ArrayIndexOutOfBoundsException";
        }
        if (t instanceof IndexOutOfBoundsException) {
            return "IndexOutOfBoundsException";
        }
        if (t instanceof NoSuchElementException) {
            return "NoSuchElementException";
        }
        if (t instanceof EmptyStackException) {
            return "EmptyStackException";
        }
        if (t instanceof IllegalArgumentException) {
            return "IllegalArgumentException";
        }
        return "other";
    }

    static void show(String what, Throwable t) {
        System.out.println(what + ": " + name(t) + " " + t.getMessage());
    }

    public static void main(String[] args) {
        Vector v = new Vector(0);
        for (int i = 0; i < 7; i++) {
            v.addElement("e" + i);
            System.out.println("size " + v.size() + " capacity " + v.capacity());
        }
        Vector w = new Vector(3, 2);
        for (int i = 0; i < 6; i++) {
            w.addElement(new Integer(i));
        }
        System.out.println(w + " " + w.capacity());
        try { v.elementAt(7); } catch (RuntimeException e) { show("elementAt 7", e); }
        try { v.elementAt(9); } catch (RuntimeException e) { show("elementAt 9", e); }
        try { v.setElementAt("x", 7); } catch (RuntimeException e) { show("setElementAt 7", e); }
        try { v.removeElementAt(7); } catch (RuntimeException e) { show("removeElementAt 7", e); }
        try { v.removeElementAt(-1); } catch (RuntimeException e) { show("removeElementAt -1", e); }
        try { v.insertElementAt("x", 8); } catch (RuntimeException e) { show("insertElementAt 8", e); }
        try { v.lastIndexOf("e1", 7); } catch (RuntimeException e) { show("lastIndexOf 7", e); }
        try { new Vector().firstElement(); } catch (RuntimeException e) { show("firstElement", e); }
        try { new Vector().lastElement(); } catch (RuntimeException e) { show("lastElement", e); }
        try { new Vector(-3); } catch (RuntimeException e) { show("new Vector(-3)", e); }
        try { new Vector().elements().nextElement(); } catch (RuntimeException e) { show("nextElement", e); }
        v.insertElementAt("first", 0);
        v.insertElementAt("last", v.size());
        v.removeElementAt(3);
        v.removeElement("e5");
        v.setElementAt(null, 1);
        System.out.println(v + " " + v.indexOf(null) + " " + v.indexOf("e4", 2) + " " + v.lastIndexOf("e4"));
        System.out.println(v.contains("e6") + " " + v.firstElement() + " " + v.lastElement());
        v.addElement(v);
        System.out.println(v);
        v.setSize(12);
        System.out.println(v.size() + " " + v.capacity() + " " + v.elementAt(11));
        v.setSize(3);
        v.trimToSize();
        System.out.println(v + " " + v.capacity());
        Object[] copy = new Object[3];
        v.copyInto(copy);
        System.out.println(copy[0] + " " + copy[2]);
        StringBuffer seen = new StringBuffer();
        for (Enumeration e = v.elements(); e.hasMoreElements();) {
            seen.append(e.nextElement()).append(';');
        }
        System.out.println(seen);
        v.removeAllElements();
        System.out.println(v + " " + v.isEmpty());

        Stack s = new Stack();
        try { s.pop(); } catch (RuntimeException e) { show("pop", e); }
        try { s.peek(); } catch (RuntimeException e) { show("peek", e); }
        for (int i = 0; i < 5; i++) {
            s.push("p" + (i % 3));
        }
        System.out.println(s + " " + s.search("p0") + " " + s.search("p2") + " " + s.search("zz") + " " + s.empty());
        System.out.println(s.pop() + " " + s.peek() + " " + s);
    }
}
