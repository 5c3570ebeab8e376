package java.lang;

/**
 * The class of a class record. The VM keeps runCustomCode here: its body is replaced
 * in the ROM image by the single custom-code instruction through which native steps
 * (class initialisation, the main-thread start) run inside a Java frame.
 */
public final class Class {
    private Class() {
    }

    private static void runCustomCode() {
    }

    /** Finds and loads the class; the class initialises on its first active use. */
    public static native Class forName(String className) throws ClassNotFoundException;

    public native String getName();

    public native boolean isInterface();

    public native boolean isArray();

    public native boolean isInstance(Object obj);

    public String toString() {
        return (isInterface() ? "interface " : "class ") + getName();
    }

    /**
     * A new instance made by the class's own no-argument constructor: an interface, an
     * abstract or an array class raises InstantiationException; a constructor the caller
     * may not use, or none, raises IllegalAccessException.
     */
    public native Object newInstance() throws InstantiationException, IllegalAccessException;

    public native boolean isAssignableFrom(Class cls);

    /**
     * A resource file of the class path, or null: a name beginning with '/' names it
     * from the top, any other name is relative to this class's package.
     */
    public java.io.InputStream getResourceAsStream(String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        if (name.length() > 0 && name.charAt(0) == '/') {
            name = name.substring(1);
        } else {
            String className = getName();
            int dot = -1;
            for (int i = className.length() - 1; i >= 0 && !isArray(); i--) {
                if (className.charAt(i) == '.') {
                    dot = i;
                    break;
                }
            }
            if (dot > 0) {
                StringBuffer path = new StringBuffer(dot + 1 + name.length());
                for (int i = 0; i <= dot; i++) {
                    char c = className.charAt(i);
                    path.append(c == '.' ? '/' : c);
                }
                name = path.append(name).toString();
            }
        }
        try {
            return new com.sun.cldc.io.ResourceInputStream(name);
        } catch (java.io.IOException e) {
            return null;
        }
    }
}
