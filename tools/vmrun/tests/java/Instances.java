// Class.forName and Class.newInstance: the class initialises before its first
// instance, the constructor runs, its exceptions reach the caller, and classes that
// cannot be instantiated or whose constructor the caller may not use are refused.
public class Instances {
    public static void main(String[] args) throws Exception {
        Class c = Class.forName("Instances$Made");
        System.out.println("found " + c.getName());
        Object first = c.newInstance();
        Object second = c.newInstance();
        System.out.println(first + " " + second + " " + (first != second));
        System.out.println("assignable " + Object.class.isAssignableFrom(c) + " " + c.isAssignableFrom(Object.class));
        try {
            Class.forName("Instances$Throws").newInstance();
        } catch (IllegalStateException e) {
            System.out.println("constructor threw " + e.getMessage());
        }
        String[] refused = {"Instances$Abstract", "Instances$Shape", "[I", "Hidden"};
        for (int i = 0; i < refused.length; i++) {
            try {
                Class.forName(refused[i]).newInstance();
                System.out.println(refused[i] + " made");
            } catch (InstantiationException e) {
                System.out.println(refused[i] + " InstantiationException");
            } catch (IllegalAccessException e) {
                System.out.println(refused[i] + " IllegalAccessException");
            }
        }
        try {
            Object.class.isAssignableFrom(null);
        } catch (NullPointerException e) {
            System.out.println("isAssignableFrom(null) NullPointerException");
        }
    }

    public static class Made {
        static int count;

        static {
            System.out.println("Made initialised");
        }

        public Made() {
            count++;
            System.out.println("Made constructed " + count);
        }

        public String toString() {
            return "Made";
        }
    }

    public static class Throws {
        public Throws() {
            throw new IllegalStateException("on purpose");
        }
    }

    public abstract static class Abstract {
    }

    public interface Shape {
    }
}

class Hidden {
    private Hidden() {
        System.out.println("Hidden made");
    }
}
