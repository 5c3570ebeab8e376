import com.ombrel.security.ConnectionPermissions;

/**
 * The library's package rule through its natives: callers in and outside the named
 * packages, the prefix match, the null forms; then the permission names of connection
 * opens, one line per case.
 */
public class SecureChecks {
    public static void main(String[] args) {
        report("com.foo from com/foo/bar", com.foo.bar.SecureFooCaller.named("com.foo"));
        report("com.foo from com/fob", com.fob.SecureFobCaller.named("com.foo"));
        report("com.fo from com/fob", com.fob.SecureFobCaller.named("com.fo"));
        report("null from the unnamed package", guard.SecureGuard.named(null));
        report("none from com/foo/bar", com.foo.bar.SecureFooCaller.none());
        report("list from com/fob", com.fob.SecureFobCaller.listed(new String[] {"org.none", "com.fob"}));
        report("other list from com/fob", com.fob.SecureFobCaller.listed(new String[] {"org.none", "com.foo"}));
        report("null list from com/fob", com.fob.SecureFobCaller.listed(null));
        String[][] opens = {
            {"http", "//example.com/a", "3"}, {"https", "//example.com/", "1"}, {"socket", "//host:80", "3"},
            {"socket", "//:80", "3"}, {"datagram", "//1.2.3.4:5000", "3"}, {"datagram", "//:5000", "1"},
            {"ssl", "//host:443", "3"}, {"comm", "COM0;baudrate=9600", "3"}, {"sms", "//+123", "2"},
            {"cbs", "//:50", "1"}, {"file", "///a/b", "1"}, {"file", "///a/b", "2"}, {"file", "///a/b", "3"},
            {"btspp", "//localhost:1234", "3"}, {"btspp", "//0123456789AB:1", "3"}, {"irdaobex", "//discover", "3"},
            {"resource", "x", "1"},
        };
        for (int i = 0; i < opens.length; i++) {
            String[] names = ConnectionPermissions.namesFor(opens[i][0], opens[i][1], Integer.parseInt(opens[i][2]));
            StringBuffer line = new StringBuffer(opens[i][0] + ":" + opens[i][1] + " " + opens[i][2] + " ->");
            for (int n = 0; n < names.length; n++) {
                line.append(' ').append(names[n].substring("javax.microedition.io.Connector.".length()));
            }
            System.out.println(line);
        }
    }

    private static void report(String what, boolean allowed) {
        System.out.println(what + ": " + (allowed ? "allowed" : "SecurityException"));
    }
}
