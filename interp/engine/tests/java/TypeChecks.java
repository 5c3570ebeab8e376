// instanceof, checkcast and array stores over classes, abstract classes, interfaces
// (direct, inherited, through a super-interface) and arrays, each pair asked many times
// so that remembered answers are checked as well as first ones.
public class TypeChecks {
    interface Named { String name(); }
    interface Titled extends Named { }
    interface Unused { }
    static abstract class Base implements Titled { public String name() { return "base"; } }
    static class Mid extends Base { }
    static final class Leaf extends Mid { public String name() { return "leaf"; } }
    static class Other { }

    static String describe(Object o) {
        StringBuffer b = new StringBuffer();
        b.append(o instanceof Named ? 'N' : '-');
        b.append(o instanceof Titled ? 'T' : '-');
        b.append(o instanceof Unused ? 'U' : '-');
        b.append(o instanceof Base ? 'B' : '-');
        b.append(o instanceof Mid ? 'M' : '-');
        b.append(o instanceof Leaf ? 'L' : '-');
        b.append(o instanceof Other ? 'O' : '-');
        b.append(o instanceof Object[] ? 'A' : '-');
        b.append(o instanceof Named[] ? 'n' : '-');
        b.append(o instanceof Base[] ? 'b' : '-');
        b.append(o instanceof int[] ? 'i' : '-');
        b.append(o instanceof Object[][] ? '2' : '-');
        return b.toString();
    }

    static int casts(Object o) {
        int passed = 0;
        try { Named n = (Named) o; if (n != null) passed |= 1; } catch (ClassCastException e) { passed |= 2; }
        try { Mid m = (Mid) o; if (m != null) passed |= 4; } catch (ClassCastException e) { passed |= 8; }
        try { Object[] a = (Object[]) o; if (a != null) passed |= 16; } catch (ClassCastException e) { passed |= 32; }
        try { Titled[] t = (Titled[]) o; if (t != null) passed |= 64; } catch (ClassCastException e) { passed |= 128; }
        return passed;
    }

    static String store(Object[] array, Object value) {
        try {
            array[0] = value;
            return "ok";
        } catch (ArrayStoreException e) {
            return "ASE";
        }
    }

    public static void main(String[] args) {
        Object[] things = { new Mid(), new Leaf(), new Other(), "text", new Leaf[2], new Mid[1], new Named[3],
                            new int[4], new Object[2][2], new Base[0][0], null, new Integer(3) };
        for (int round = 0; round < 3; ++round) {
            StringBuffer line = new StringBuffer();
            for (int i = 0; i < things.length; ++i) {
                line.append(describe(things[i])).append(' ').append(casts(things[i])).append(' ');
            }
            System.out.println(line);
        }
        Object[][] arrays = { new Object[1], new Named[1], new Titled[1], new Base[1], new Leaf[1], new Other[1],
                              new Object[1][], new Named[1][] };
        Object[] values = { new Mid(), new Leaf(), new Other(), "s", new Leaf[0], new int[0], null };
        for (int round = 0; round < 2; ++round) {
            StringBuffer line = new StringBuffer();
            for (int a = 0; a < arrays.length; ++a) {
                for (int v = 0; v < values.length; ++v) line.append(store(arrays[a], values[v])).append(' ');
                line.append("| ");
            }
            System.out.println(line);
        }
        int hits = 0;
        for (int i = 0; i < 5000; ++i) {
            Object o = things[i % things.length];
            if (o instanceof Titled) hits += 1;
            if (o instanceof Mid) hits += 10;
            if (o instanceof Named[]) hits += 100;
        }
        System.out.println(hits);
    }
}
