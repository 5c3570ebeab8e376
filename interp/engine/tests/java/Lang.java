public class Lang {
    public static void main(String[] args) {
        int[] a = { 1, 2, 3, 4, 5 };
        System.arraycopy(a, 0, a, 1, 4);
        for (int i = 0; i < a.length; i++) {
            System.out.print(a[i]);
        }
        System.out.println();
        char[] c = new char[3];
        System.arraycopy("xyz".toCharArray(), 1, c, 0, 2);
        System.out.println(c[0] + "" + c[1]);
        Object[] objs = { "a", "b" };
        String[] strs = new String[2];
        System.arraycopy(objs, 0, strs, 0, 2);
        System.out.println(strs[1]);
        try {
            System.arraycopy(a, 3, a, 0, 5);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("copy bounds");
        }
        try {
            System.arraycopy(new Object[] { new Object() }, 0, strs, 0, 1);
        } catch (ArrayStoreException e) {
            System.out.println("copy store");
        }
        System.out.println("abc".getClass().getName());
        System.out.println(new int[1].getClass().getName());
        System.out.println(new Lang[1].getClass().getName());
        Object o = new Object();
        System.out.println(o.hashCode() == System.identityHashCode(o));
        System.out.println(System.currentTimeMillis() > 0);
        try {
            System.out.println(Class.forName("java.lang.String").getName());
            System.out.println(Class.forName("Lang").isInstance(new Lang()));
            System.out.println(Class.forName("java.lang.Runnable").isInterface());
        } catch (ClassNotFoundException e) {
            System.out.println("unexpected");
        }
        StringBuffer longName = new StringBuffer();
        for (int i = 0; i < 2000; i++) {
            longName.append('x');
        }
        try {
            Class.forName(longName.toString());
        } catch (ClassNotFoundException e) {
            System.out.println("long name not found");
        }
        try {
            Class.forName("no.such.Thing");
        } catch (ClassNotFoundException e) {
            System.out.println(e.getMessage());
        }
        String made = new String("interned".toCharArray());
        System.out.println((made == "interned") + " " + (made.intern() == "interned"));
        System.out.println("exiting");
        System.exit(3);
        System.out.println("not reached");
    }
}
