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

    /** Bound to the class loader's native once the execution core exists. */
    public static Class forName(String className) throws ClassNotFoundException {
        if (className == null) {
            throw new NullPointerException();
        }
        throw new ClassNotFoundException(className);
    }

    public Object newInstance() throws InstantiationException, IllegalAccessException {
        throw new InstantiationException();
    }
}
