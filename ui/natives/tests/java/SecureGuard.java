package guard;

import com.ombrel.util.Secure;

/** A guarded method: the rule looks at whoever called it. */
public class SecureGuard {
    public static boolean named(String name) {
        try {
            Secure.checkPackage(name);
            return true;
        } catch (SecurityException e) {
            return false;
        }
    }

    public static boolean none() {
        try {
            Secure.checkPackage();
            return true;
        } catch (SecurityException e) {
            return false;
        }
    }

    public static boolean listed(String[] names) {
        try {
            Secure.checkPackage(names);
            return true;
        } catch (SecurityException e) {
            return false;
        }
    }
}
