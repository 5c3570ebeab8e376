package javax.obex;

import java.util.Calendar;
import java.util.Enumeration;
import java.util.Hashtable;

/** Headers by id, with the value kinds OBEX gives each range of ids. */
class HeaderSetImpl implements HeaderSet {
    private final Hashtable headers = new Hashtable();
    private int responseCode = -1;

    public void setHeader(int headerID, Object headerValue) {
        if (headerID < 0 || headerID > 0xFF) {
            throw new IllegalArgumentException("not a header id: " + headerID);
        }
        Integer key = new Integer(headerID);
        if (headerValue == null) {
            headers.remove(key);
            return;
        }
        if (!fits(headerID, headerValue)) {
            throw new IllegalArgumentException("wrong value kind for header " + headerID);
        }
        headers.put(key, headerValue);
    }

    private static boolean fits(int headerID, Object value) {
        if (headerID == TIME_ISO_8601 || headerID == TIME_4_BYTE) {
            return value instanceof Calendar;
        }
        if (headerID == TYPE) {
            return value instanceof String;
        }
        switch (headerID & 0xC0) {
            case 0x00: return value instanceof String;
            case 0x40: return value instanceof byte[];
            case 0x80: return value instanceof Byte;
            default: return value instanceof Long && ((Long) value).longValue() >= 0
                    && ((Long) value).longValue() <= 0xFFFFFFFFL;
        }
    }

    public Object getHeader(int headerID) {
        if (headerID < 0 || headerID > 0xFF) {
            throw new IllegalArgumentException("not a header id: " + headerID);
        }
        return headers.get(new Integer(headerID));
    }

    public int[] getHeaderList() {
        if (headers.isEmpty()) {
            return null;
        }
        int[] ids = new int[headers.size()];
        int i = 0;
        for (Enumeration e = headers.keys(); e.hasMoreElements();) {
            ids[i++] = ((Integer) e.nextElement()).intValue();
        }
        return ids;
    }

    public void createAuthenticationChallenge(String realm, boolean userID, boolean access) {
        // Challenges travel with the OBEX session, which does not run here.
    }

    public int getResponseCode() {
        if (responseCode < 0) {
            throw new IllegalStateException("no response received");
        }
        return responseCode;
    }
}
