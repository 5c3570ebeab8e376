package javax.bluetooth;

import com.tallowby.vesperin.impl.DiscoveryAgentImpl;

/** Device inquiry and service search; their results reach a DiscoveryListener. */
public class DiscoveryAgent {
    public static final int NOT_DISCOVERABLE = 0;
    public static final int GIAC = 0x9E8B33;
    public static final int LIAC = 0x9E8B00;
    public static final int CACHED = 0x00;
    public static final int PREKNOWN = 0x01;

    private static final int LAST_IAC = 0x9E8B3F;

    private final DiscoveryAgentImpl impl = new DiscoveryAgentImpl();

    DiscoveryAgent() {
    }

    public RemoteDevice[] retrieveDevices(int option) {
        if (option != CACHED && option != PREKNOWN) {
            throw new IllegalArgumentException("not CACHED or PREKNOWN: " + option);
        }
        return option == CACHED ? impl.cachedDevices() : impl.preknownDevices();
    }

    public boolean startInquiry(int accessCode, DiscoveryListener listener) throws BluetoothStateException {
        if (listener == null) {
            throw new NullPointerException("listener");
        }
        if (accessCode < LIAC || accessCode > LAST_IAC) {
            throw new IllegalArgumentException("not an inquiry access code: " + accessCode);
        }
        return impl.startInquiry(accessCode, listener);
    }

    public boolean cancelInquiry(DiscoveryListener listener) {
        if (listener == null) {
            throw new NullPointerException("listener");
        }
        return impl.cancelInquiry(listener);
    }

    public int searchServices(int[] attrSet, UUID[] uuidSet, RemoteDevice btDev, DiscoveryListener discListener)
            throws BluetoothStateException {
        if (uuidSet == null || btDev == null || discListener == null) {
            throw new NullPointerException("uuidSet, btDev and discListener are needed");
        }
        if (uuidSet.length == 0) {
            throw new IllegalArgumentException("uuidSet is empty");
        }
        for (int i = 0; i < uuidSet.length; i++) {
            if (uuidSet[i] == null) {
                throw new NullPointerException("uuidSet[" + i + "]");
            }
            for (int j = 0; j < i; j++) {
                if (uuidSet[j].equals(uuidSet[i])) {
                    throw new IllegalArgumentException("uuidSet holds " + uuidSet[i] + " twice");
                }
            }
        }
        if (attrSet != null) {
            if (attrSet.length == 0) {
                throw new IllegalArgumentException("attrSet is empty");
            }
            for (int i = 0; i < attrSet.length; i++) {
                if (attrSet[i] < 0 || attrSet[i] > 0xFFFF) {
                    throw new IllegalArgumentException("not an attribute id: " + attrSet[i]);
                }
                for (int j = 0; j < i; j++) {
                    if (attrSet[j] == attrSet[i]) {
                        throw new IllegalArgumentException("attrSet holds " + attrSet[i] + " twice");
                    }
                }
            }
        }
        return impl.searchServices(attrSet, uuidSet, btDev, discListener);
    }

    public boolean cancelServiceSearch(int transID) {
        return impl.cancelServiceSearch(transID);
    }

    public String selectService(UUID uuid, int security, boolean master) throws BluetoothStateException {
        if (uuid == null) {
            throw new NullPointerException("uuid");
        }
        if (security != ServiceRecord.NOAUTHENTICATE_NOENCRYPT && security != ServiceRecord.AUTHENTICATE_NOENCRYPT
                && security != ServiceRecord.AUTHENTICATE_ENCRYPT) {
            throw new IllegalArgumentException("not a security level: " + security);
        }
        return impl.selectService(uuid, security, master);
    }
}
