package com.foo.bar;

/** A caller in com/foo/bar. */
public class SecureFooCaller {
    public static boolean named(String name) {
        return guard.SecureGuard.named(name);
    }

    public static boolean none() {
        return guard.SecureGuard.none();
    }
}
