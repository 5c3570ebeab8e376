/** String and StringBuffer behaviour a program sees: searches, comparisons, case, sharing, bounds. */
public class StringsTest {
    static String codes(String s) {
        StringBuffer b = new StringBuffer();
        b.append('[');
        for (int i = 0; i < s.length(); i++) {
            if (i > 0) {
                b.append(' ');
            }
            b.append(Integer.toHexString(s.charAt(i)));
        }
        return b.append(']').toString();
    }

    static String thrown(Throwable t) {
        return t.getClass().getName();
    }

    static void searches() {
        String abca = "xxabcayy".substring(2, 6);
        int[] froms = {-5, -1, 0, 1, 3, 4, 100};
        for (int i = 0; i < froms.length; i++) {
            int f = froms[i];
            System.out.println("from " + f + ": indexOf a " + abca.indexOf('a', f) + " lastIndexOf a " + abca.lastIndexOf('a', f)
                + " indexOf bc " + abca.indexOf("bc", f) + " indexOf ca " + abca.indexOf("ca", f)
                + " indexOf abcax " + abca.indexOf("abcax", f) + " indexOf a " + abca.indexOf("a", f));
        }
        System.out.println("empty needle: " + abca.indexOf("", 0) + " " + abca.indexOf("", -3) + " " + abca.indexOf("", 2)
            + " " + "".indexOf("", 0) + " " + "".indexOf("a") + " " + abca.indexOf(""));
        System.out.println("chars: " + abca.indexOf('c') + " " + abca.indexOf('z') + " " + abca.indexOf(0x10061) + " "
            + abca.lastIndexOf('a') + " " + abca.lastIndexOf('b') + " " + "".lastIndexOf('a') + " "
            + "\uffff".indexOf(0xffff) + " " + "\uffff".indexOf(-1));
        System.out.println("starts/ends: " + abca.startsWith("ab") + " " + abca.startsWith("bc", 1) + " "
            + abca.startsWith("a", 3) + " " + abca.startsWith("a", 4) + " " + abca.startsWith("", 4) + " "
            + abca.startsWith("", 5) + " " + abca.startsWith("a", -1) + " " + abca.endsWith("ca") + " "
            + abca.endsWith("") + " " + abca.endsWith("xabca"));
    }

    static void comparisons() {
        String[][] pairs = {{"a", "ab"}, {"b", "a"}, {"\uffff", "\u0001"}, {"abc", "abc"}, {"", ""}, {"", "a"},
            {"Hello", "hello"}, {"\u00e9t\u00e9", "\u00c9T\u00c9"}, {"abc", "abd"}};
        for (int i = 0; i < pairs.length; i++) {
            String a = pairs[i][0];
            String b = pairs[i][1];
            System.out.println("compare " + codes(a) + " " + codes(b) + ": " + a.compareTo(b) + " equals " + a.equals(b)
                + " ignoreCase " + a.equalsIgnoreCase(b) + " hash " + a.hashCode() + " " + b.hashCode());
        }
        String shared = "--hello--".substring(2, 7);
        System.out.println("shared: " + shared.equals("hello") + " " + "hello".equals(shared) + " " + shared.hashCode()
            + " " + "hello".hashCode() + " " + shared.equals(new StringBuffer("hello")) + " " + shared.equals(null)
            + " " + shared.equalsIgnoreCase(null) + " " + shared.equalsIgnoreCase("HELLO"));
        String text = "Java ME \u00c0\u00e0";
        int[][] regions = {{0, 0, 4}, {5, 0, 2}, {0, 0, 0}, {8, 0, 2}, {-1, 0, 1}, {0, -1, 1}, {9, 0, 1}, {0, 0, -3},
            {0, 4, 7}, {3, 0, 200}};
        String other = "JAVA me \u00e0\u00c0";
        for (int i = 0; i < regions.length; i++) {
            int[] r = regions[i];
            System.out.println("region " + r[0] + " " + r[1] + " " + r[2] + ": " + text.regionMatches(r[0], other, r[1], r[2])
                + " " + text.regionMatches(true, r[0], other, r[1], r[2]));
        }
    }

    static void conversions() {
        String[] samples = {"abc", "ABC", "MiXeD 123", "", "\u00c0\u00d6\u00d8\u00de\u00e0\u00f6\u00f8\u00fe", "\u00d7\u00f7",
            "   ", "\t a b \n", "abc", "  x", "y\u0000"};
        for (int i = 0; i < samples.length; i++) {
            String s = samples[i];
            System.out.println("case " + codes(s) + ": lower " + codes(s.toLowerCase()) + " upper " + codes(s.toUpperCase())
                + " trim " + codes(s.trim()) + " replace " + codes(s.replace('a', 'Z')) + " " + codes(s.replace(' ', '_')));
        }
        String abc = "abc";
        System.out.println("same: " + (abc.toLowerCase() == abc) + " " + (abc.trim() == abc) + " "
            + (abc.replace('q', 'r') == abc) + " " + (abc.replace('a', 'a') == abc) + " " + (abc.substring(0) == abc)
            + " " + ("ABC".toUpperCase() == "ABC") + " " + (abc.concat("") == abc) + " " + abc.concat("def"));
        System.out.println("trim shares: " + "   ".trim().length() + " " + "  q  ".trim() + "|" + " \u0001\u0020".trim().length());
        char[] chars = {'h', 'e', 'l', 'l', 'o'};
        String s = new String(chars, 1, 3);
        chars[1] = 'X';
        System.out.println("copies: " + s + " " + String.valueOf(chars) + " " + String.valueOf(chars, 2, 2) + " "
            + String.valueOf('c') + String.valueOf(true) + String.valueOf(-17) + String.valueOf(Long.MIN_VALUE)
            + String.valueOf((Object) null) + " " + new String("copy") + " " + new String().length());
        char[] dst = new char[6];
        "abcdef".getChars(1, 4, dst, 2);
        System.out.println("getChars: " + codes(new String(dst)) + " " + new String("hello".toCharArray(), 1, 0).length());
    }

    static void stringBounds() {
        String s = "abc";
        int[] indexes = {-1, 0, 2, 3};
        for (int i = 0; i < indexes.length; i++) {
            try {
                System.out.println("charAt " + indexes[i] + ": " + s.charAt(indexes[i]));
            } catch (StringIndexOutOfBoundsException e) {
                System.out.println("charAt " + indexes[i] + ": " + thrown(e));
            }
        }
        int[][] ranges = {{0, 3}, {1, 1}, {-1, 2}, {2, 1}, {0, 4}, {3, 3}};
        for (int i = 0; i < ranges.length; i++) {
            try {
                System.out.println("substring " + ranges[i][0] + " " + ranges[i][1] + ": "
                    + s.substring(ranges[i][0], ranges[i][1]) + "|");
            } catch (StringIndexOutOfBoundsException e) {
                System.out.println("substring " + ranges[i][0] + " " + ranges[i][1] + ": " + thrown(e));
            }
        }
        try {
            new String(new char[3], 2, 2);
        } catch (RuntimeException e) {
            System.out.println("new String beyond the array: " + thrown(e));
        }
        try {
            s.compareTo(null);
        } catch (NullPointerException e) {
            System.out.println("compareTo null: " + thrown(e));
        }
        try {
            s.indexOf(null, 0);
        } catch (NullPointerException e) {
            System.out.println("indexOf null: " + thrown(e));
        }
        try {
            s.regionMatches(true, 0, null, 0, 1);
        } catch (NullPointerException e) {
            System.out.println("regionMatches null: " + thrown(e));
        }
        try {
            s.startsWith(null);
        } catch (NullPointerException e) {
            System.out.println("startsWith null: " + thrown(e));
        }
    }

    static String state(StringBuffer b) {
        return "\"" + b + "\" length " + b.length() + " capacity " + b.capacity();
    }

    static void buffers() {
        StringBuffer b = new StringBuffer();
        System.out.println("new: " + state(b));
        b.append("0123456789abcdef");
        System.out.println("full: " + state(b));
        b.append('!');
        System.out.println("grown: " + state(b));
        b.ensureCapacity(20);
        System.out.println("ensure 20: " + state(b));
        b.ensureCapacity(-5);
        b.ensureCapacity(100);
        System.out.println("ensure 100: " + state(b));
        StringBuffer c = new StringBuffer("abc");
        System.out.println("from string: " + state(c) + " " + state(new StringBuffer(0).append('x')));
        c.append((String) null).append((Object) null).append(true).append(-2147483648).append(2147483647).append(0)
            .append(-9000000000000000000L).append(new char[] {'[', ']'}).append(new char[] {'a', 'b', 'c', 'd'}, 1, 2);
        System.out.println("appends: " + state(c));
        StringBuffer d = new StringBuffer("hello");
        d.insert(0, "<").insert(6, '>').insert(3, new char[] {'-', '-'}).insert(0, (String) null).insert(2, 42)
            .insert(1, false).insert(d.length(), 7L).insert(0, (Object) "o");
        System.out.println("inserts: " + state(d));
        StringBuffer e = new StringBuffer("abcde");
        e.delete(2, 100);
        System.out.println("delete 2 100: " + state(e));
        e = new StringBuffer("abcde").delete(1, 3).deleteCharAt(0).delete(1, 1).delete(0, 0);
        System.out.println("deletes: " + state(e));
        e = new StringBuffer("abcde");
        e.setLength(2);
        System.out.println("shorter: " + state(e));
        e.setLength(5);
        System.out.println("longer: " + codes(e.toString()) + " " + e.length());
        e.setLength(40);
        System.out.println("longest: " + e.length() + " capacity " + e.capacity());
        String[] texts = {"", "a", "ab", "abc", "abcd", "abcde"};
        for (int i = 0; i < texts.length; i++) {
            System.out.println("reverse \"" + texts[i] + "\": " + new StringBuffer(texts[i]).reverse());
        }
        StringBuffer f = new StringBuffer("shared");
        String before = f.toString();
        f.setCharAt(0, 'S');
        String second = f.toString();
        f.append("!").reverse();
        String third = new String(f);
        f.deleteCharAt(0).insert(0, 'x').setLength(3);
        System.out.println("sharing: " + before + " " + second + " " + third + " " + f + " " + f.charAt(2));
        char[] out = {'.', '.', '.', '.', '.'};
        new StringBuffer("wxyz").getChars(1, 3, out, 2);
        new StringBuffer("wxyz").getChars(2, 2, out, 5);
        System.out.println("getChars: " + new String(out));
    }

    interface Action {
        void run(StringBuffer b);
    }

    static void bound(String name, Action a) {
        StringBuffer b = new StringBuffer("abcde");
        try {
            a.run(b);
            System.out.println(name + ": " + b);
        } catch (RuntimeException e) {
            System.out.println(name + ": " + thrown(e) + " leaving " + b);
        }
    }

    static void bufferBounds() {
        bound("charAt -1", new Action() { public void run(StringBuffer b) { b.charAt(-1); } });
        bound("charAt 5", new Action() { public void run(StringBuffer b) { b.charAt(5); } });
        bound("setCharAt 5", new Action() { public void run(StringBuffer b) { b.setCharAt(5, 'x'); } });
        bound("setLength -1", new Action() { public void run(StringBuffer b) { b.setLength(-1); } });
        bound("delete -1 2", new Action() { public void run(StringBuffer b) { b.delete(-1, 2); } });
        bound("delete 4 2", new Action() { public void run(StringBuffer b) { b.delete(4, 2); } });
        bound("delete 6 7", new Action() { public void run(StringBuffer b) { b.delete(6, 7); } });
        bound("delete 5 9", new Action() { public void run(StringBuffer b) { b.delete(5, 9); } });
        bound("deleteCharAt 5", new Action() { public void run(StringBuffer b) { b.deleteCharAt(5); } });
        bound("deleteCharAt -1", new Action() { public void run(StringBuffer b) { b.deleteCharAt(-1); } });
        bound("insert 6", new Action() { public void run(StringBuffer b) { b.insert(6, "x"); } });
        bound("insert -1 char", new Action() { public void run(StringBuffer b) { b.insert(-1, 'x'); } });
        bound("insert 5 chars", new Action() { public void run(StringBuffer b) { b.insert(5, new char[] {'!'}); } });
        bound("insert null chars", new Action() { public void run(StringBuffer b) { b.insert(1, (char[]) null); } });
        bound("append null chars", new Action() { public void run(StringBuffer b) { b.append((char[]) null); } });
        bound("append -1 1", new Action() { public void run(StringBuffer b) { b.append(new char[3], -1, 1); } });
        bound("append 1 3", new Action() { public void run(StringBuffer b) { b.append(new char[3], 1, 3); } });
        bound("append 1 huge", new Action() { public void run(StringBuffer b) { b.append(new char[3], 1, 0x7fffffff); } });
        bound("append 3 0", new Action() { public void run(StringBuffer b) { b.append(new char[3], 3, 0); } });
        bound("getChars 3 2", new Action() { public void run(StringBuffer b) { b.getChars(3, 2, new char[5], 0); } });
        bound("getChars -1 2", new Action() { public void run(StringBuffer b) { b.getChars(-1, 2, new char[5], 0); } });
        bound("getChars 0 6", new Action() { public void run(StringBuffer b) { b.getChars(0, 6, new char[9], 0); } });
        bound("getChars into short", new Action() { public void run(StringBuffer b) { b.getChars(0, 3, new char[2], 0); } });
        bound("getChars huge dst", new Action() { public void run(StringBuffer b) { b.getChars(0, 3, new char[2], 0x7ffffffe); } });
        bound("getChars null", new Action() { public void run(StringBuffer b) { b.getChars(0, 1, null, 0); } });
    }

    static void encodings() {
        try {
            String text = "h\u00e9\u3042!";
            byte[] utf8 = text.getBytes("UTF-8");
            StringBuffer b = new StringBuffer();
            for (int i = 0; i < utf8.length; i++) {
                b.append(utf8[i] & 0xff).append(' ');
            }
            System.out.println("UTF-8 bytes: " + b + "back " + codes(new String(utf8, "UTF-8")) + " middle "
                + codes(new String(utf8, 1, 2, "UTF-8")));
            byte[] latin = {104, (byte) 0xe9, (byte) 0xff, 0};
            System.out.println("Latin-1: " + codes(new String(latin, "ISO-8859-1")) + " "
                + new String("h\u00e9".getBytes("ISO-8859-1"), "ISO-8859-1").equals("h\u00e9"));
        } catch (java.io.UnsupportedEncodingException e) {
            System.out.println("unexpected " + e);
        }
        try {
            "x".getBytes("NO-SUCH-CODE");
        } catch (java.io.UnsupportedEncodingException e) {
            System.out.println("unknown encoding: " + thrown(e));
        }
    }

    public static void main(String[] args) {
        encodings();
        searches();
        comparisons();
        conversions();
        stringBounds();
        buffers();
        bufferBounds();
    }
}
