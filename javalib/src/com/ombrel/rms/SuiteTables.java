package com.ombrel.rms;

import java.util.Hashtable;
import java.util.Vector;

/**
 * The store table and the index of a suite as its files hold them, checked against
 * each other and against the data file before any of it is used. The files carry no
 * checksum; what their structure allows is checked: the lengths are whole entries, a
 * free entry says -1, a live record belongs to a live store, has an id that store gave
 * out, lies inside the data file and shares none of its bytes with another record, and
 * the bytes no live entry takes are no more than the garbage count (which counts every
 * byte freed since the last compaction).
 */
final class SuiteTables {
    static final int HEADER = 8;
    private static final int FREE = -1;

    int nextStoreId;
    int garbage;
    final Vector stores = new Vector();
    final Vector records = new Vector();
    /** Why the files cannot be used, or null. */
    String damage;

    /** Reads the tables; damage says what is wrong with them, if anything. */
    static SuiteTables read(byte[] table, byte[] index, int dataLength) {
        SuiteTables tables = new SuiteTables();
        tables.damage = tables.readStores(table, index.length, dataLength);
        if (tables.damage == null) {
            tables.damage = tables.readRecords(index, dataLength);
        }
        if (tables.damage == null) {
            tables.damage = tables.checkGarbage(table.length, index.length, dataLength);
        }
        return tables;
    }

    private String readStores(byte[] table, int indexLength, int dataLength) {
        if (table.length == 0) {
            return indexLength == 0 && dataLength == 0 ? null : "the store table is empty";
        }
        if (table.length < HEADER || (table.length - HEADER) % IndexedRecordStoreInfo.SIZE != 0) {
            return "the store table's length " + table.length + " is not whole entries";
        }
        nextStoreId = Bytes.getInt(table, 0);
        garbage = Bytes.getInt(table, 4);
        if (nextStoreId < 0 || garbage < 0) {
            return "the store table's header is out of range";
        }
        Hashtable ids = new Hashtable();
        Hashtable names = new Hashtable();
        for (int at = HEADER, slot = 0; at < table.length; at += IndexedRecordStoreInfo.SIZE, ++slot) {
            int id = Bytes.getInt(table, at);
            if (id != FREE) {
                String wrong = checkStoreEntry(table, at, id);
                if (wrong != null) {
                    return "store entry " + slot + " " + wrong;
                }
            }
            IndexedRecordStoreInfo info = IndexedRecordStoreInfo.decode(table, at, slot);
            if (id != FREE && (ids.put(new Integer(id), info) != null || names.put(info.name, info) != null)) {
                return "store entry " + slot + " repeats an id or a name";
            }
            stores.addElement(info);
        }
        return null;
    }

    private String checkStoreEntry(byte[] table, int at, int id) {
        int nameLength = ((table[at + 22] & 0xFF) << 8) | (table[at + 23] & 0xFF);
        if (id < 0 || id >= nextStoreId) {
            return "has the id " + id;
        }
        if (Bytes.getInt(table, at + 4) < 1 || nameLength > IndexedRecordStoreInfo.MAX_NAME
                || (table[at + 20] & 0xFE) != 0 || (table[at + 21] & 0xFE) != 0) {
            return "is out of range";
        }
        return null;
    }

    private String readRecords(byte[] index, int dataLength) {
        if (index.length % IndexedRecord.SIZE != 0) {
            return "the index's length " + index.length + " is not whole entries";
        }
        Hashtable liveStores = new Hashtable();
        for (int i = 0; i < stores.size(); ++i) {
            IndexedRecordStoreInfo info = (IndexedRecordStoreInfo) stores.elementAt(i);
            if (info.id != FREE) {
                liveStores.put(new Integer(info.id), info);
            }
        }
        int count = index.length / IndexedRecord.SIZE;
        long[] byId = new long[count];
        long[] byOffset = new long[count];
        int live = 0;
        for (int slot = 0; slot < count; ++slot) {
            IndexedRecord record = IndexedRecord.decode(index, slot * IndexedRecord.SIZE, slot);
            records.addElement(record);
            if (record.recordId == FREE) {
                continue;
            }
            IndexedRecordStoreInfo store = (IndexedRecordStoreInfo) liveStores.get(new Integer(record.storeId));
            if (store == null || record.recordId < 1 || record.recordId >= store.nextRecordId) {
                return "index entry " + slot + " names no record of a store";
            }
            if (record.offset < 0 || record.length < 0 || (long) record.offset + record.length > dataLength) {
                return "index entry " + slot + " lies outside the data file";
            }
            byId[live] = ((long) record.storeId << 32) | record.recordId;
            byOffset[live] = ((long) record.offset << 32) | slot;
            ++live;
        }
        sort(byId, live);
        for (int i = 1; i < live; ++i) {
            if (byId[i] == byId[i - 1]) {
                return "two index entries name one record";
            }
        }
        sort(byOffset, live);
        long end = 0;
        for (int i = 0; i < live; ++i) {
            IndexedRecord record = (IndexedRecord) records.elementAt((int) byOffset[i]);
            if (record.length == 0) {
                continue;
            }
            if (record.offset < end) {
                return "index entry " + record.slot + " shares bytes with another record";
            }
            end = (long) record.offset + record.length;
        }
        return null;
    }

    private String checkGarbage(int tableLength, int indexLength, int dataLength) {
        if (tableLength == 0) {
            return null;
        }
        long unused = (long) tableLength - HEADER + indexLength + dataLength;
        for (int i = 0; i < stores.size(); ++i) {
            if (((IndexedRecordStoreInfo) stores.elementAt(i)).id != FREE) {
                unused -= IndexedRecordStoreInfo.SIZE;
            }
        }
        for (int i = 0; i < records.size(); ++i) {
            IndexedRecord record = (IndexedRecord) records.elementAt(i);
            if (record.recordId != FREE) {
                unused -= IndexedRecord.SIZE + record.length;
            }
        }
        return unused > garbage ? "the files hold " + unused + " unused bytes, the garbage count " + garbage : null;
    }

    /** Sorts the first count keys ascending (a heap sort: no input makes it slow). */
    static void sort(long[] keys, int count) {
        for (int i = count / 2 - 1; i >= 0; --i) {
            siftDown(keys, i, count);
        }
        for (int end = count - 1; end > 0; --end) {
            long top = keys[0];
            keys[0] = keys[end];
            keys[end] = top;
            siftDown(keys, 0, end);
        }
    }

    private static void siftDown(long[] keys, int i, int count) {
        long key = keys[i];
        for (int child; (child = 2 * i + 1) < count; i = child) {
            if (child + 1 < count && keys[child + 1] > keys[child]) {
                ++child;
            }
            if (keys[child] <= key) {
                break;
            }
            keys[i] = keys[child];
        }
        keys[i] = key;
    }
}
