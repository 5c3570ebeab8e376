package javax.microedition.rms;

import java.util.Vector;

import com.ombrel.rms.IndexedRecordStoreInfo;
import com.ombrel.rms.IndexedRecordStoreManager;

/**
 * A MIDP record store. One instance stands for one open store in this VM; opening it
 * again returns the same instance and needs one more close. The stores of an application
 * suite live in the suite's files (IndexedRecordStoreManager); record ids are never
 * reused, since the next id is kept in the store's entry.
 */
public class RecordStore {
    public static final int AUTHMODE_PRIVATE = 0;
    public static final int AUTHMODE_ANY = 1;

    private static final Vector openStores = new Vector();

    private final IndexedRecordStoreManager manager;
    private final IndexedRecordStoreInfo info;
    private final boolean ownSuite;
    private int openCount;
    private final Vector listeners = new Vector();

    private RecordStore(IndexedRecordStoreManager manager, IndexedRecordStoreInfo info, boolean ownSuite) {
        this.manager = manager;
        this.info = info;
        this.ownSuite = ownSuite;
    }

    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary)
            throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        return open(recordStoreName, IndexedRecordStoreManager.ownVendor(), IndexedRecordStoreManager.ownSuite(),
                createIfNecessary, AUTHMODE_PRIVATE, true);
    }

    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary, int authmode,
            boolean writable) throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        if (authmode != AUTHMODE_PRIVATE && authmode != AUTHMODE_ANY) {
            throw new IllegalArgumentException("authmode");
        }
        return open(recordStoreName, IndexedRecordStoreManager.ownVendor(), IndexedRecordStoreManager.ownSuite(),
                createIfNecessary, authmode, writable);
    }

    public static RecordStore openRecordStore(String recordStoreName, String vendorName, String suiteName)
            throws RecordStoreException, RecordStoreNotFoundException {
        if (vendorName == null || suiteName == null) {
            throw new IllegalArgumentException("vendorName and suiteName");
        }
        // A MIDlet that names its own suite by its MIDlet-Vendor and MIDlet-Name opens its
        // own stores, wherever the platform keeps them.
        if (vendorName.equals(nativeGetAppProperty("MIDlet-Vendor"))
                && suiteName.equals(nativeGetAppProperty("MIDlet-Name"))) {
            return openRecordStore(recordStoreName, false);
        }
        return open(recordStoreName, vendorName, suiteName, false, AUTHMODE_PRIVATE, true);
    }

    private static RecordStore open(String name, String vendor, String suite, boolean create, int authmode,
            boolean writable) throws RecordStoreException {
        checkName(name);
        boolean own = vendor.equals(IndexedRecordStoreManager.ownVendor())
                && suite.equals(IndexedRecordStoreManager.ownSuite());
        synchronized (openStores) {
            RecordStore open = findOpen(vendor, suite, name);
            if (open != null) {
                ++open.openCount;
                return open;
            }
            IndexedRecordStoreManager manager = IndexedRecordStoreManager.acquire(vendor, suite, own && create, name);
            try {
                IndexedRecordStoreInfo info = manager.findStore(name);
                if (info == null) {
                    if (!own || !create) {
                        throw new RecordStoreNotFoundException(name);
                    }
                    info = manager.createStore(name, authmode, writable);
                } else if (!own && info.getAuthMode() != AUTHMODE_ANY) {
                    throw new SecurityException(name);
                }
                RecordStore store = new RecordStore(manager, info, own);
                store.openCount = 1;
                openStores.addElement(store);
                return store;
            } catch (RecordStoreException e) {
                IndexedRecordStoreManager.release(manager);
                throw e;
            } catch (RuntimeException e) {
                IndexedRecordStoreManager.release(manager);
                throw e;
            }
        }
    }

    public static void deleteRecordStore(String recordStoreName)
            throws RecordStoreException, RecordStoreNotFoundException {
        String vendor = IndexedRecordStoreManager.ownVendor();
        String suite = IndexedRecordStoreManager.ownSuite();
        synchronized (openStores) {
            if (findOpen(vendor, suite, recordStoreName) != null) {
                throw new RecordStoreException("open: " + recordStoreName);
            }
            IndexedRecordStoreManager manager;
            try {
                manager = IndexedRecordStoreManager.acquire(vendor, suite, false, recordStoreName);
            } catch (RecordStoreNotFoundException e) {
                throw new RecordStoreNotFoundException(recordStoreName);
            }
            try {
                IndexedRecordStoreInfo info = manager.findStore(recordStoreName);
                if (info == null) {
                    throw new RecordStoreNotFoundException(recordStoreName);
                }
                manager.deleteStore(info);
            } finally {
                IndexedRecordStoreManager.release(manager);
            }
        }
    }

    public static String[] listRecordStores() {
        IndexedRecordStoreManager manager;
        try {
            manager = IndexedRecordStoreManager.acquire(IndexedRecordStoreManager.ownVendor(),
                    IndexedRecordStoreManager.ownSuite(), false, null);
        } catch (RecordStoreException e) {
            return null;
        }
        try {
            String[] names = manager.storeNames();
            return names.length == 0 ? null : names;
        } finally {
            IndexedRecordStoreManager.release(manager);
        }
    }

    public void closeRecordStore() throws RecordStoreNotOpenException, RecordStoreException {
        synchronized (openStores) {
            checkOpen();
            if (--openCount > 0) {
                return;
            }
            listeners.removeAllElements();
            openStores.removeElement(this);
            IndexedRecordStoreManager.release(manager);
        }
    }

    public void setMode(int authmode, boolean writable) throws RecordStoreException {
        checkOpen();
        if (!ownSuite) {
            throw new SecurityException("not the owner");
        }
        if (authmode != AUTHMODE_PRIVATE && authmode != AUTHMODE_ANY) {
            throw new IllegalArgumentException("authmode");
        }
        manager.setMode(info, authmode, writable);
    }

    public String getName() throws RecordStoreNotOpenException {
        checkOpen();
        return info.getName();
    }

    public int getVersion() throws RecordStoreNotOpenException {
        checkOpen();
        return info.getVersion();
    }

    public int getNumRecords() throws RecordStoreNotOpenException {
        checkOpen();
        return manager.numRecords(info);
    }

    public int getSize() throws RecordStoreNotOpenException {
        checkOpen();
        return manager.sizeOf(info);
    }

    public int getSizeAvailable() throws RecordStoreNotOpenException {
        checkOpen();
        return manager.availableSize();
    }

    public long getLastModified() throws RecordStoreNotOpenException {
        checkOpen();
        return info.getLastModified();
    }

    public void addRecordListener(RecordListener listener) {
        synchronized (listeners) {
            if (openCount > 0 && listener != null && !listeners.contains(listener)) {
                listeners.addElement(listener);
            }
        }
    }

    public void removeRecordListener(RecordListener listener) {
        synchronized (listeners) {
            listeners.removeElement(listener);
        }
    }

    public int getNextRecordID() throws RecordStoreNotOpenException, RecordStoreException {
        checkOpen();
        return info.getNextRecordId();
    }

    public int addRecord(byte[] data, int offset, int numBytes)
            throws RecordStoreNotOpenException, RecordStoreException, RecordStoreFullException {
        checkOpen();
        checkWritable();
        checkRange(data, offset, numBytes);
        int id = manager.addRecord(info, data, offset, numBytes);
        notifyListeners(0, id);
        return id;
    }

    public void deleteRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        checkOpen();
        checkWritable();
        manager.deleteRecord(info, recordId);
        notifyListeners(2, recordId);
    }

    public int getRecordSize(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        checkOpen();
        return manager.recordSize(info, recordId);
    }

    public int getRecord(int recordId, byte[] buffer, int offset)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        checkOpen();
        byte[] bytes = manager.readRecord(info, recordId);
        System.arraycopy(bytes, 0, buffer, offset, bytes.length);
        return bytes.length;
    }

    public byte[] getRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        checkOpen();
        byte[] bytes = manager.readRecord(info, recordId);
        return bytes.length == 0 ? null : bytes;
    }

    public void setRecord(int recordId, byte[] newData, int offset, int numBytes)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException,
            RecordStoreFullException {
        checkOpen();
        checkWritable();
        checkRange(newData, offset, numBytes);
        manager.setRecord(info, recordId, newData, offset, numBytes);
        notifyListeners(1, recordId);
    }

    public RecordEnumeration enumerateRecords(RecordFilter filter, RecordComparator comparator,
            boolean keepUpdated) throws RecordStoreNotOpenException {
        checkOpen();
        return new SimpleRecordEnumeration(this, filter, comparator, keepUpdated);
    }

    boolean isOpen() {
        return openCount > 0;
    }

    /** The store's record ids; none when its index can no longer be read (cut short while open). */
    int[] recordIds() {
        try {
            return manager.recordIds(info);
        } catch (RecordStoreException e) {
            return new int[0];
        }
    }

    private static RecordStore findOpen(String vendor, String suite, String name) {
        for (int i = 0; i < openStores.size(); ++i) {
            RecordStore store = (RecordStore) openStores.elementAt(i);
            if (store.manager.getVendor().equals(vendor) && store.manager.getSuite().equals(suite)
                    && store.info.getName().equals(name)) {
                return store;
            }
        }
        return null;
    }

    private static void checkName(String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        if (name.length() < 1 || name.length() > IndexedRecordStoreInfo.MAX_NAME) {
            throw new IllegalArgumentException("record store name");
        }
    }

    private static void checkRange(byte[] data, int offset, int numBytes) {
        if (numBytes < 0) {
            throw new ArrayIndexOutOfBoundsException(numBytes);
        }
        if (data == null) {
            if (numBytes > 0) {
                throw new NullPointerException();
            }
            return;
        }
        if (offset < 0 || offset > data.length - numBytes) {
            throw new ArrayIndexOutOfBoundsException(offset);
        }
    }

    private void checkOpen() throws RecordStoreNotOpenException {
        if (openCount <= 0) {
            throw new RecordStoreNotOpenException();
        }
    }

    private void checkWritable() {
        if (!ownSuite && !info.isWritable()) {
            throw new SecurityException("read-only record store");
        }
    }

    // The running application's descriptor or manifest attribute; null when it has none.
    private static native String nativeGetAppProperty(String name);

    // The handset's record-enumeration mode: always 2, the enumeration this class gives.
    private static native int nativeGetRecordEnumerationMode();

    private void notifyListeners(int change, int recordId) {
        RecordListener[] current;
        synchronized (listeners) {
            current = new RecordListener[listeners.size()];
            listeners.copyInto(current);
        }
        for (int i = 0; i < current.length; ++i) {
            if (change == 0) {
                current[i].recordAdded(this, recordId);
            } else if (change == 1) {
                current[i].recordChanged(this, recordId);
            } else {
                current[i].recordDeleted(this, recordId);
            }
        }
    }
}
