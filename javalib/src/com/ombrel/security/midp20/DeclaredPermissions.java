package com.ombrel.security.midp20;

/** The permissions an application declares, read from its descriptor and manifest, and its trust. */
public final class DeclaredPermissions {
    private DeclaredPermissions() {
    }

    /** The attribute's whole value, null when it is absent or empty. */
    public static native String nativeGetAppProperty(String name);

    /** Whether the running application was installed into a trusted domain. */
    public static native boolean nativeIsTrusted();
}
