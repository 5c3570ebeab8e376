package jp.co.dovra.cldc.util;

/** Questions about the archives on the class path. */
public final class JarAnalyzer {
    private JarAnalyzer() {
    }

    /** Whether a resource of that name (no leading '/') can be opened along the class path. */
    public static native boolean isPresent(String name);
}
