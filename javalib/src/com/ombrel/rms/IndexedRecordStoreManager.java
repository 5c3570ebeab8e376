package com.ombrel.rms;

import java.io.IOException;
import java.util.Vector;

import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;
import javax.microedition.rms.RecordStoreNotFoundException;

/**
 * The record stores of one application suite, kept in the suite's three files: the store
 * table (type 0: header {next store id, garbage count} and 94-byte store entries), the
 * index (type 1: 16-byte record entries) and the data (type 2). Every change is one commit
 * of the file layer, so the three files change together or not at all. Freed entries and
 * data stay in place and are counted as garbage (in bytes; a freed entry taken again
 * leaves the count) until the suite is compacted: by the application manager after a
 * run, by the file layer when the quota runs out (the change is then tried once more)
 * and at the suite's first open after a run that never closed it. Shared by every open
 * store of the suite in this VM. A change reserves its growth first, so a full quota
 * gives RecordStoreFullException before anything is written.
 */
public final class IndexedRecordStoreManager {
    private static final int HEADER = 8;
    private static final Vector managers = new Vector();

    private final String vendor;
    private final String suite;
    private int users;
    private RandomAccessFile table;
    private RandomAccessFile index;
    private RandomAccessFile data;
    private int nextStoreId;
    private int garbage;
    private int tableLength;
    private int dataLength;
    private final Vector stores = new Vector();
    private RecordIndex records;

    private IndexedRecordStoreManager(String vendor, String suite) {
        this.vendor = vendor;
        this.suite = suite;
    }

    /** The vendor (suite key A) of the running application suite. */
    public static String ownVendor() {
        return nativeGetSuiteKey(0);
    }

    /** The name (suite key B) of the running application suite. */
    public static String ownSuite() {
        return nativeGetSuiteKey(1);
    }

    /**
     * The manager of a suite, its files open; create makes missing files, otherwise a
     * suite without files gives RecordStoreNotFoundException, damaged files a
     * RecordStoreException that names the store (forStore, or the suite when null). Each
     * call needs a release.
     */
    public static synchronized IndexedRecordStoreManager acquire(String vendor, String suite, boolean create,
            String forStore) throws RecordStoreException {
        for (int i = 0; i < managers.size(); ++i) {
            IndexedRecordStoreManager m = (IndexedRecordStoreManager) managers.elementAt(i);
            if (m.vendor.equals(vendor) && m.suite.equals(suite)) {
                ++m.users;
                return m;
            }
        }
        IndexedRecordStoreManager m = new IndexedRecordStoreManager(vendor, suite);
        m.openFiles(create, forStore);
        try {
            if (nativeOpenSuite(vendor, suite)) {
                m.reload(forStore);
            }
        } catch (RecordStoreException e) {
            m.closeFiles();
            nativeCloseSuite(vendor, suite);
            throw e;
        }
        m.users = 1;
        managers.addElement(m);
        return m;
    }

    public static synchronized void release(IndexedRecordStoreManager m) {
        if (--m.users > 0) {
            return;
        }
        managers.removeElement(m);
        synchronized (m) {
            m.closeFiles();
        }
        nativeCloseSuite(m.vendor, m.suite);
    }

    public String getVendor() {
        return vendor;
    }

    public String getSuite() {
        return suite;
    }

    public synchronized IndexedRecordStoreInfo findStore(String name) {
        for (int i = 0; i < stores.size(); ++i) {
            IndexedRecordStoreInfo info = (IndexedRecordStoreInfo) stores.elementAt(i);
            if (info.id >= 0 && info.name.equals(name)) {
                return info;
            }
        }
        return null;
    }

    public synchronized String[] storeNames() {
        Vector names = new Vector();
        for (int i = 0; i < stores.size(); ++i) {
            IndexedRecordStoreInfo info = (IndexedRecordStoreInfo) stores.elementAt(i);
            if (info.id >= 0) {
                names.addElement(info.name);
            }
        }
        String[] out = new String[names.size()];
        names.copyInto(out);
        return out;
    }

    /** The record ids of a store in ascending order. */
    public synchronized int[] recordIds(IndexedRecordStoreInfo info) throws RecordStoreException {
        try {
            int[] ids = records.idsOf(info.id, info.records);
            sortAscending(ids);
            return ids;
        } catch (IOException e) {
            throw new RecordStoreException("cannot read the index of the record store " + info.name + ": "
                    + e.getMessage());
        }
    }

    public synchronized int numRecords(IndexedRecordStoreInfo info) {
        return info.records;
    }

    /** The bytes a store takes in the three files. */
    public synchronized int sizeOf(IndexedRecordStoreInfo info) {
        return IndexedRecordStoreInfo.SIZE + info.records * IndexedRecord.SIZE + info.recordBytes;
    }

    public int availableSize() {
        int size = nativeGetStorageAvailSize(vendor, suite);
        return size < 0 ? 0 : size;
    }

    public synchronized int recordSize(IndexedRecordStoreInfo info, int recordId) throws RecordStoreException {
        return record(info, recordId).length;
    }

    public synchronized byte[] readRecord(IndexedRecordStoreInfo info, int recordId) throws RecordStoreException {
        IndexedRecord record = record(info, recordId);
        byte[] bytes = new byte[record.length];
        try {
            data.readFully(record.offset, bytes, 0, record.length);
        } catch (IOException e) {
            throw new RecordStoreException("cannot read record " + recordId + " of the record store " + info.name
                    + ": " + e.getMessage());
        }
        return bytes;
    }

    public synchronized IndexedRecordStoreInfo createStore(String name, int authMode, boolean writable)
            throws RecordStoreException {
        try {
            return createStoreOnce(name, authMode, writable);
        } catch (RecordStoreFullException e) {
            if (!reclaimSpace()) {
                throw e;
            }
        }
        return createStoreOnce(name, authMode, writable);
    }

    private IndexedRecordStoreInfo createStoreOnce(String name, int authMode, boolean writable)
            throws RecordStoreException {
        IndexedRecordStoreInfo info = new IndexedRecordStoreInfo();
        info.slot = freeStoreSlot();
        info.id = nextStoreId;
        info.nextRecordId = 1;
        info.lastModified = System.currentTimeMillis();
        info.authMode = authMode;
        info.writable = writable;
        info.name = name;
        beginCommit();
        try {
            if (info.slot == stores.size()) {
                table.reserve(tableLength == 0 ? HEADER + IndexedRecordStoreInfo.SIZE : IndexedRecordStoreInfo.SIZE);
                stores.addElement(info);
            } else {
                stores.setElementAt(info, info.slot);
                takeGarbage(IndexedRecordStoreInfo.SIZE);
            }
            ++nextStoreId;
            writeTable(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
        return info;
    }

    public synchronized void deleteStore(IndexedRecordStoreInfo info) throws RecordStoreException {
        beginCommit();
        try {
            for (IndexedRecord record = records.nextOf(info.id, 0); record != null;
                    record = records.nextOf(info.id, record.slot + 1)) {
                freeRecord(info, record);
            }
            info.id = -1;
            garbage += IndexedRecordStoreInfo.SIZE;
            writeTable(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
    }

    public synchronized int addRecord(IndexedRecordStoreInfo info, byte[] bytes, int offset, int count)
            throws RecordStoreException {
        try {
            return addRecordOnce(info, bytes, offset, count);
        } catch (RecordStoreFullException e) {
            if (!reclaimSpace()) {
                throw e;
            }
        }
        return addRecordOnce(info, bytes, offset, count);
    }

    private int addRecordOnce(IndexedRecordStoreInfo info, byte[] bytes, int offset, int count)
            throws RecordStoreException {
        IndexedRecord record = new IndexedRecord();
        record.storeId = info.id;
        record.recordId = info.nextRecordId;
        beginCommit();
        try {
            record.slot = records.freeSlot();
            boolean added = record.slot == records.slots();
            data.reserve(count);
            if (added) {
                index.reserve(IndexedRecord.SIZE);
            }
            appendData(record, bytes, offset, count);
            if (!added) {
                takeGarbage(IndexedRecord.SIZE);
            }
            records.write(record, true);
            ++info.records;
            info.recordBytes += count;
            ++info.nextRecordId;
            touch(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
        return record.recordId;
    }

    public synchronized void setRecord(IndexedRecordStoreInfo info, int recordId, byte[] bytes, int offset, int count)
            throws RecordStoreException {
        try {
            setRecordOnce(info, recordId, bytes, offset, count);
            return;
        } catch (RecordStoreFullException e) {
            if (!reclaimSpace()) {
                throw e;
            }
        }
        setRecordOnce(info, recordId, bytes, offset, count);
    }

    private void setRecordOnce(IndexedRecordStoreInfo info, int recordId, byte[] bytes, int offset, int count)
            throws RecordStoreException {
        IndexedRecord record = record(info, recordId);
        beginCommit();
        try {
            data.reserve(count);
            garbage += record.length;
            info.recordBytes += count - record.length;
            appendData(record, bytes, offset, count);
            records.write(record, false);
            touch(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
    }

    public synchronized void deleteRecord(IndexedRecordStoreInfo info, int recordId) throws RecordStoreException {
        IndexedRecord record = record(info, recordId);
        beginCommit();
        try {
            freeRecord(info, record);
            touch(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
    }

    public synchronized void setMode(IndexedRecordStoreInfo info, int authMode, boolean writable)
            throws RecordStoreException {
        beginCommit();
        try {
            info.authMode = authMode;
            info.writable = writable;
            writeTable(info);
        } catch (Exception e) {
            throw rolledBack(e);
        }
        endCommit();
    }

    private void openFiles(boolean create, String forStore) throws RecordStoreException {
        try {
            // Each file is held as it opens, so that closeFiles closes it when a later one fails.
            table = openSuiteFile(0);
            index = openSuiteFile(1);
            data = openSuiteFile(2);
            RandomAccessFile[] files = {table, index, data};
            String missing = null;
            boolean holdsData = false;
            for (int type = 0; type < files.length; ++type) {
                if (files[type] == null) {
                    missing = suiteFileName(type);
                } else {
                    holdsData = holdsData || files[type].length() > 0;
                }
            }
            if (missing != null && !create) {
                throw new FileNotFoundException(missing);
            }
            // Files made anew beside ones that hold data would start the stores over.
            if (missing != null && holdsData) {
                throw new RecordStoreException(damagedStore(forStore) + "the file " + missing + " is missing");
            }
            table = table != null ? table : createSuiteFile(0);
            index = index != null ? index : createSuiteFile(1);
            data = data != null ? data : createSuiteFile(2);
            records = new RecordIndex(index);
            load(forStore);
        } catch (FileNotFoundException e) {
            closeFiles();
            throw new RecordStoreNotFoundException(suite);
        } catch (IOException e) {
            closeFiles();
            throw new RecordStoreException(e.getMessage() + cannotOpen(forStore));
        } catch (RecordStoreException e) {
            closeFiles();
            throw e;
        }
    }

    /** The suite's file of that type, or null when it does not exist. */
    private RandomAccessFile openSuiteFile(int type) throws IOException {
        try {
            return RandomAccessFile.open(suiteFileName(type), RandomAccessFile.MODE_READ_WRITE);
        } catch (FileNotFoundException e) {
            return null;
        }
    }

    private RandomAccessFile createSuiteFile(int type) throws IOException {
        String name = suiteFileName(type);
        RandomAccessFile.open(name, RandomAccessFile.MODE_CREATE).close();
        return RandomAccessFile.open(name, RandomAccessFile.MODE_READ_WRITE);
    }

    private String suiteFileName(int type) throws FileNotFoundException {
        String name = nativeGetFileNameBySuite(vendor, suite, (byte) type);
        if (name == null) {
            throw new FileNotFoundException(suite);
        }
        return name;
    }

    private void closeFiles() {
        if (table != null) {
            table.close();
        }
        if (index != null) {
            index.close();
        }
        if (data != null) {
            data.close();
        }
        table = index = data = null;
    }

    /**
     * Reads the suite's tables from its files. Damaged files give a RecordStoreException
     * naming the store (forStore, or the suite when null) and are left as they are; the
     * tables held so far stay until the files read well.
     */
    private void load(String forStore) throws IOException, RecordStoreException {
        String damage = nativeCheckSuite(vendor, suite);
        if (damage != null) {
            throw new RecordStoreException(damagedStore(forStore) + damage);
        }
        int length = table.length();
        byte[] tableBytes = new byte[length];
        table.readFully(0, tableBytes, 0, length);
        int dataBytes = data.length();
        Vector previous = new Vector();
        for (int i = 0; i < stores.size(); ++i) {
            previous.addElement(stores.elementAt(i));
        }
        stores.removeAllElements();
        tableLength = tableBytes.length;
        nextStoreId = tableLength >= HEADER ? Bytes.getInt(tableBytes, 0) : 0;
        garbage = tableLength >= HEADER ? Bytes.getInt(tableBytes, 4) : 0;
        for (int at = HEADER, slot = 0; at + IndexedRecordStoreInfo.SIZE <= tableLength;
                at += IndexedRecordStoreInfo.SIZE, ++slot) {
            IndexedRecordStoreInfo info = IndexedRecordStoreInfo.decode(tableBytes, at, slot);
            // Open RecordStores keep their entry objects: those are updated in place,
            // also where a compaction moved the entry to another slot.
            IndexedRecordStoreInfo kept = info.id >= 0 ? storeWithId(previous, info.id) : null;
            if (kept != null) {
                kept.copyFrom(info);
                kept.slot = slot;
                info = kept;
            }
            stores.addElement(info);
        }
        IndexedRecordStoreInfo[] infos = new IndexedRecordStoreInfo[stores.size()];
        stores.copyInto(infos);
        records.load(infos);
        dataLength = dataBytes;
    }

    private String cannotOpen(String forStore) {
        return forStore != null ? "; the record store " + forStore + " of " + suite + " cannot be opened"
                : "; the record stores of " + suite + " cannot be opened";
    }

    private String damagedStore(String forStore) {
        return forStore != null ? "the record store " + forStore + " of " + suite + " is damaged: "
                : "the record stores of " + suite + " are damaged: ";
    }

    private static IndexedRecordStoreInfo storeWithId(Vector infos, int id) {
        for (int i = 0; i < infos.size(); ++i) {
            IndexedRecordStoreInfo info = (IndexedRecordStoreInfo) infos.elementAt(i);
            if (info.id == id) {
                return info;
            }
        }
        return null;
    }

    /** The tables read again, after the file layer changed the files (a compaction). */
    private void reload(String forStore) throws RecordStoreException {
        try {
            load(forStore);
        } catch (IOException e) {
            throw new RecordStoreException(e.getMessage());
        }
    }

    /**
     * The quota ran out: the file layer gives back the garbage of this suite and of the
     * suites nothing has open. True when it compacted, and the change may be tried again.
     */
    private boolean reclaimSpace() throws RecordStoreException {
        if (!nativeReclaimSpace(vendor, suite)) {
            return false;
        }
        reload(null);
        return true;
    }

    /** A freed entry of size bytes is taken again: it is no longer garbage. */
    private void takeGarbage(int size) {
        garbage = garbage > size ? garbage - size : 0;
    }

    /** A write failed: the commit is rolled back and the tables read again from the files. */
    private RecordStoreException failed(IOException e) {
        nativeRollBackCommit(vendor, suite);
        try {
            load(null);
        } catch (IOException ignored) {
            // the next operation reports the files' trouble
        } catch (RecordStoreException ignored) {
            // the same
        }
        RandomAccessFile.changeEnds();
        if (e == null || e instanceof StrageFullException) {
            return new RecordStoreFullException();
        }
        return new RecordStoreException(e.getMessage());
    }

    /**
     * A change inside a commit failed: the commit is rolled back. A write failure becomes the
     * record-store exception to throw; any other failure is thrown on as it came.
     */
    private RecordStoreException rolledBack(Exception e) {
        if (e instanceof IOException) {
            return failed((IOException) e);
        }
        failed(null);
        throw (RuntimeException) e;
    }

    private void beginCommit() {
        RandomAccessFile.changeBegins();
        nativeBeginCommit(vendor, suite);
    }

    private void endCommit() {
        nativeEndCommit(vendor, suite);
        RandomAccessFile.changeEnds();
    }

    private IndexedRecord record(IndexedRecordStoreInfo info, int recordId) throws RecordStoreException {
        IndexedRecord record;
        try {
            record = records.find(info.id, recordId);
        } catch (IOException e) {
            throw new RecordStoreException("cannot read the index of the record store " + info.name + ": "
                    + e.getMessage());
        }
        if (record == null) {
            throw new InvalidRecordIDException(Integer.toString(recordId));
        }
        return record;
    }

    private int freeStoreSlot() {
        for (int i = 0; i < stores.size(); ++i) {
            if (((IndexedRecordStoreInfo) stores.elementAt(i)).id < 0) {
                return i;
            }
        }
        return stores.size();
    }

    private void appendData(IndexedRecord record, byte[] bytes, int offset, int count) throws IOException {
        if (count > 0) {
            data.write(dataLength, bytes, offset, count);
        }
        record.offset = dataLength;
        record.length = count;
        dataLength += count;
    }

    private void freeRecord(IndexedRecordStoreInfo info, IndexedRecord record) throws IOException {
        garbage += IndexedRecord.SIZE + record.length;
        --info.records;
        info.recordBytes -= record.length;
        records.free(record);
    }

    private void touch(IndexedRecordStoreInfo info) throws IOException {
        ++info.version;
        info.lastModified = System.currentTimeMillis();
        writeTable(info);
    }

    /**
     * Writes the header and the store entries up to info's in one write: one change of
     * the file per commit, and suites hold few stores.
     */
    private void writeTable(IndexedRecordStoreInfo info) throws IOException {
        int end = HEADER + (info.slot + 1) * IndexedRecordStoreInfo.SIZE;
        byte[] bytes = new byte[end];
        Bytes.putInt(bytes, 0, nextStoreId);
        Bytes.putInt(bytes, 4, garbage);
        for (int slot = 0; slot <= info.slot; ++slot) {
            byte[] entry = ((IndexedRecordStoreInfo) stores.elementAt(slot)).encode();
            System.arraycopy(entry, 0, bytes, HEADER + slot * IndexedRecordStoreInfo.SIZE, entry.length);
        }
        table.write(0, bytes, 0, end);
        if (tableLength < end) {
            tableLength = end;
        }
    }


    private static void sortAscending(int[] ids) {
        for (int i = 1; i < ids.length; ++i) {
            int id = ids[i];
            int j = i - 1;
            while (j >= 0 && ids[j] > id) {
                ids[j + 1] = ids[j];
                --j;
            }
            ids[j + 1] = id;
        }
    }

    static native int nativeGetStorageAvailSize(String vendor, String suite);

    static native String nativeGetFileNameBySuite(String vendor, String suite, byte type);

    static native void nativeBeginCommit(String vendor, String suite);

    static native void nativeEndCommit(String vendor, String suite);

    /** Puts the suite's files back to their state at nativeBeginCommit and ends the commit. */
    static native void nativeRollBackCommit(String vendor, String suite);

    /** Compacts the suite and the suites nothing has open, once agreed: true when it did. */
    static native boolean nativeReclaimSpace(String vendor, String suite);

    /**
     * The suite's first open in this VM: true when a run that never closed it is found and
     * the suite was compacted.
     */
    static native boolean nativeOpenSuite(String vendor, String suite);

    /**
     * What is wrong with the suite's store table and index, checked against each other and
     * the data file, or null.
     */
    static native String nativeCheckSuite(String vendor, String suite);

    /** The suite's last close in this VM. */
    static native void nativeCloseSuite(String vendor, String suite);

    /** 0: the running suite's vendor, 1: its name, as the VM host knows them. */
    static native String nativeGetSuiteKey(int which);
}
