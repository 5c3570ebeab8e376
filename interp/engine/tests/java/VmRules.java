/** Reflection and array rules where the handset and the desktop agree. */
public class VmRules {
    static int zero;

    static class BrokenInit {
        static int value = 1 / zero;
    }

    static class OnlyWithArgument {
        OnlyWithArgument(int x) {
        }
    }

    public static class Plain {
        public Plain() {
            System.out.println("Plain made");
        }
    }

    static void tryForName(String name) {
        try {
            System.out.println("forName " + name + ": " + Class.forName(name).getName());
        } catch (Throwable t) {
            System.out.println("forName " + name + ": " + t.getClass().getName());
        }
    }

    static void tryNewInstance(Class c) {
        try {
            System.out.println("newInstance " + c.getName() + ": " + c.newInstance().getClass().getName());
        } catch (Throwable t) {
            System.out.println("newInstance " + c.getName() + ": " + t.getClass().getName());
        }
    }

    public static void main(String[] args) {
        try {
            System.out.println(BrokenInit.value);
        } catch (Throwable t) {
            // The desktop's ExceptionInInitializerError is the handset's Error here.
            System.out.println("first use failed");
        }
        tryForName("VmRules$BrokenInit");
        tryForName("VmRules$Plain");
        tryForName("NoSuchClassAnywhere");
        tryNewInstance(Integer.class);
        tryNewInstance(OnlyWithArgument.class);
        tryNewInstance(Plain.class);
        tryNewInstance(Runnable.class);
        // Class files allow 255 dimensions; partial arrays must stay alive while they are made.
        int[][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][][] deep = new int[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1];
        deep[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0] = 42;
        System.out.println("deep " + deep[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]);
        Object[][][] wide = new Object[3][40][2];
        System.out.println("wide " + wide.length + " " + wide[2].length + " " + wide[2][39].length);
    }
}
