package com.ombrel.security.midp20;

import com.ombrel.security.SecurityManager;

/**
 * The MIDP 2.0 security manager the platform names. Permission decisions are taken by
 * the platform; this side reads the application's attributes and its trust.
 */
public final class SecurityManagerImpl extends SecurityManager {
    public SecurityManagerImpl() {
    }

    /** The application's descriptor or manifest attribute, null when there is none. */
    public String getAppProperty(String name) {
        return nativeGetAppProperty(name);
    }

    public boolean isTrusted() {
        return DeclaredPermissions.nativeIsTrusted();
    }

    private static native String nativeGetAppProperty(String name);
}
