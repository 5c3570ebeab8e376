package jp.co.dovra.cldc.io;

import com.ombrel.io.URLChecker;

/**
 * The MIDP URL checker: a trusted application may open any URL, and for the others the
 * permission checks of the application manager decide, so no URL is restricted here.
 */
public class MIDPURLChecker extends URLChecker {
    protected boolean isRestricted(String url) {
        return !nativeIsTrusted() && nativeIsRestricted(url);
    }

    private static native boolean nativeIsTrusted();

    private static native boolean nativeIsRestricted(String url);
}
