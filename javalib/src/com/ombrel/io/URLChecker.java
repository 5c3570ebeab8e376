package com.ombrel.io;

/**
 * Decides whether the application may open a URL. The checker class is the one the VM
 * host names for this platform (jp.co.dovra.cldc.io.MIDPURLChecker); without one, or
 * when it cannot be made, every URL may be opened.
 */
public abstract class URLChecker {
    private static URLChecker checker;
    private static boolean looked;

    /** Whether opening the URL is refused. */
    protected abstract boolean isRestricted(String url);

    /** SecurityException when the platform's checker refuses the URL. */
    public static void check(String url) {
        URLChecker c = instance();
        if (c != null && c.isRestricted(url)) {
            throw new SecurityException("Access to " + url + " is restricted");
        }
    }

    private static synchronized URLChecker instance() {
        if (!looked) {
            looked = true;
            String name = nativeGetCheckerClassName();
            if (name != null) {
                try {
                    Object o = Class.forName(name).newInstance();
                    checker = o instanceof URLChecker ? (URLChecker) o : null;
                } catch (Exception e) {
                    checker = null;
                }
            }
        }
        return checker;
    }

    private static native String nativeGetCheckerClassName();
}
