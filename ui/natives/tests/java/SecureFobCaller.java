package com.fob;

/** A caller in com/fob. */
public class SecureFobCaller {
    public static boolean named(String name) {
        return guard.SecureGuard.named(name);
    }

    public static boolean listed(String[] names) {
        return guard.SecureGuard.listed(names);
    }
}
