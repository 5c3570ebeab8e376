package com.ombrel.security;

/** The permission names of the running application's protection domain. */
public final class PermissionFactory {
    private PermissionFactory() {
    }

    /** The number of names, -1 when no permission tables are loaded. */
    public static native int nativeGetNumPermissions();

    public static native String nativeGetPermissionName(int permission);

    /** The index of a permission name, -1 when the domain does not know it. */
    public static int indexOf(String name) {
        int count = nativeGetNumPermissions();
        for (int i = 0; i < count; i++) {
            if (name.equals(nativeGetPermissionName(i))) {
                return i;
            }
        }
        return -1;
    }
}
