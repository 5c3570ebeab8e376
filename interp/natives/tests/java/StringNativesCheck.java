import jp.co.dovra.cldc.util.JarAnalyzer;

/** What the handset's String, StringBuffer and number natives do where desktop Java differs. */
public class StringNativesCheck {
    static String codes(String s) {
        StringBuffer b = new StringBuffer("[");
        for (int i = 0; i < s.length(); i++) {
            b.append(i > 0 ? " " : "").append(Integer.toHexString(s.charAt(i)));
        }
        return b.append(']').toString();
    }

    interface Action {
        Object run(StringBuffer b);
    }

    static void check(String name, Action a) {
        StringBuffer b = new StringBuffer("abcde");
        try {
            System.out.println(name + ": " + a.run(b));
        } catch (RuntimeException e) {
            System.out.println(name + ": " + e.getClass().getName() + " " + e.getMessage());
        }
    }

    public static void main(String[] args) {
        check("charAt -1", new Action() { public Object run(StringBuffer b) { return "" + b.charAt(-1); } });
        check("charAt 5", new Action() { public Object run(StringBuffer b) { return "" + b.charAt(5); } });
        check("setCharAt 7", new Action() { public Object run(StringBuffer b) { b.setCharAt(7, 'x'); return b; } });
        check("setLength -3", new Action() { public Object run(StringBuffer b) { b.setLength(-3); return b; } });
        check("getChars 3 2", new Action() { public Object run(StringBuffer b) { b.getChars(3, 2, new char[9], 0); return b; } });
        check("getChars -2 1", new Action() { public Object run(StringBuffer b) { b.getChars(-2, 1, new char[9], 0); return b; } });
        check("getChars 0 9", new Action() { public Object run(StringBuffer b) { b.getChars(0, 9, new char[9], 0); return b; } });
        check("getChars -2 9 null", new Action() { public Object run(StringBuffer b) { b.getChars(-2, 9, null, 0); return b; } });
        check("getChars huge dst", new Action() { public Object run(StringBuffer b) { b.getChars(0, 3, new char[4], 0x7ffffffe); return b; } });
        check("delete -1 2", new Action() { public Object run(StringBuffer b) { return b.delete(-1, 2); } });
        check("delete 4 2", new Action() { public Object run(StringBuffer b) { return b.delete(4, 2); } });
        check("deleteCharAt 5", new Action() { public Object run(StringBuffer b) { return b.deleteCharAt(5); } });
        check("insert 6", new Action() { public Object run(StringBuffer b) { return b.insert(6, 'x'); } });
        check("insert null chars at 9", new Action() { public Object run(StringBuffer b) { return b.insert(9, (char[]) null); } });
        check("append 2 huge", new Action() { public Object run(StringBuffer b) { return b.append(new char[4], 2, 0x7fffffff); } });
        check("String.charAt 5", new Action() { public Object run(StringBuffer b) { return "" + b.toString().charAt(5); } });
        check("shared setLength 0", new Action() {
            public Object run(StringBuffer b) {
                b.append("0123456789abcdefghij");
                String s = b.toString();
                b.setLength(0);
                return s + " capacity " + b.capacity();
            }
        });
        check("unshared setLength 0", new Action() {
            public Object run(StringBuffer b) {
                b.append("0123456789abcdefghij");
                b.setLength(0);
                return "capacity " + b.capacity();
            }
        });

        String abc = "abc";
        System.out.println("empty needle past the end: " + abc.indexOf("", 3) + " " + abc.indexOf("", 5) + " "
            + "".indexOf("", 0) + " " + "".indexOf("", 1));
        System.out.println("case of sharp s and y diaeresis: " + codes("\u00df\u00ff".toUpperCase()) + " "
            + codes("\u00df\u00ff".toLowerCase()) + " " + codes("\u00b5".toUpperCase()) + " "
            + codes("\u0100\u0101Z".toLowerCase()) + " " + "\u00df".equalsIgnoreCase("\u00bf") + " " + "\u00ff".equalsIgnoreCase("\u00df"));
        String a1 = "a1";
        System.out.println("toLowerCase copies unless all lower case: " + (a1.toLowerCase() == a1) + " "
            + a1.toLowerCase().equals(a1) + " " + (abc.toLowerCase() == abc) + " " + ("AB".toUpperCase() == "AB"));
        String[] hex = {"0x10", "0x1p3", "0X1.8P1", "-0x1p-2"};
        for (int i = 0; i < hex.length; i++) {
            try {
                System.out.println(hex[i] + " parses as " + Double.parseDouble(hex[i]));
            } catch (NumberFormatException e) {
                System.out.println(hex[i] + ": " + e.getMessage());
            }
        }
        System.out.println("Long.toString: " + Long.toString(Long.MIN_VALUE, 16) + " " + Long.toString(-255L, 37) + " "
            + Long.toString(Long.MAX_VALUE, 36) + " " + Long.toString(0L, 2));
        System.out.println("isPresent: " + JarAnalyzer.isPresent("StringNativesCheck.class") + " "
            + JarAnalyzer.isPresent("StringNativesCheck$1.class") + " " + JarAnalyzer.isPresent("Missing.class") + " "
            + JarAnalyzer.isPresent("java/lang/String.class") + " " + JarAnalyzer.isPresent("javax/microedition/x.png")
            + " " + JarAnalyzer.isPresent(""));
        try {
            JarAnalyzer.isPresent(null);
        } catch (NullPointerException e) {
            System.out.println("isPresent null: NullPointerException");
        }
    }
}
