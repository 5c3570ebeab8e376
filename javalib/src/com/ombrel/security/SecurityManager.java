package com.ombrel.security;

/**
 * The handset's security manager. The platform names the class that implements it; the
 * instance is made once, on first use.
 */
public abstract class SecurityManager {
    private static SecurityManager instance;
    private static boolean looked;

    protected SecurityManager() {
    }

    /** The name of the implementation class the platform asks for. */
    public static String getImplementationName() {
        return nativeGetManager();
    }

    /** The security manager, or null when the library has no class of that name. */
    public static synchronized SecurityManager getInstance() {
        if (!looked) {
            looked = true;
            try {
                instance = (SecurityManager) Class.forName(nativeGetManager()).newInstance();
            } catch (ClassNotFoundException e) {
                instance = null;
            } catch (InstantiationException e) {
                instance = null;
            } catch (IllegalAccessException e) {
                instance = null;
            } catch (ClassCastException e) {
                instance = null;
            }
        }
        return instance;
    }

    private static native String nativeGetManager();
}
