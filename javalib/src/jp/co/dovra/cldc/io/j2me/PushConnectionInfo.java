package jp.co.dovra.cldc.io.j2me;

/** What the registry holds for one registered connection. */
public class PushConnectionInfo {
    public String midlet;
    public String filter;
    public String suite;
    public String vendor;

    /** The registration of the connection, or null when it has none. */
    public static PushConnectionInfo find(String connection) {
        if (connection == null || connection.length() == 0) {
            return null;
        }
        PushConnectionInfo info = new PushConnectionInfo();
        return info.nativeGetInfo(connection) == 0 ? info : null;
    }

    /** True when the registration belongs to the suite of that name and vendor. */
    public boolean belongsTo(String suiteName, String suiteVendor) {
        return suite != null && suite.equals(suiteName) && vendor != null && vendor.equals(suiteVendor);
    }

    private native int nativeGetInfo(String connection);
}
