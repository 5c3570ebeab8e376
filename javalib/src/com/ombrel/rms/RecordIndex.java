package com.ombrel.rms;

import java.io.IOException;

/**
 * A suite's index as its file holds it. Entries are read when asked for, an aligned
 * chunk at a time (the last chunk is kept until the index changes), so that the VM heap
 * a manager needs does not grow with its stores' records.
 */
final class RecordIndex {
    private static final int CHUNK = 64;
    private static final int FREE = -1;

    private final RandomAccessFile file;
    private final byte[] chunk = new byte[CHUNK * IndexedRecord.SIZE];
    private int chunkFrom = -1;
    private int chunkCount;
    /** Entries in the file, and how many of them are free. */
    private int slots;
    private int freeSlots;
    /** Where the last search ended: records are mostly read in the order they lie. */
    private int lastFoundSlot;
    /** Every slot below this one holds a record: the search for a free slot starts here. */
    private int noFreeSlotBelow;

    RecordIndex(RandomAccessFile file) {
        this.file = file;
    }

    /**
     * Reads the whole index once, a chunk at a time, and counts each live store's records
     * and their bytes into stores (entries of the store table; free ones are skipped).
     */
    void load(IndexedRecordStoreInfo[] stores) throws IOException {
        slots = file.length() / IndexedRecord.SIZE;
        freeSlots = 0;
        lastFoundSlot = 0;
        noFreeSlotBelow = 0;
        chunkFrom = -1;
        for (int i = 0; i < stores.length; ++i) {
            stores[i].records = 0;
            stores[i].recordBytes = 0;
        }
        for (int slot = 0; slot < slots; ++slot) {
            int at = entryAt(slot);
            if (Bytes.getInt(chunk, at + 4) == FREE) {
                ++freeSlots;
                continue;
            }
            int storeId = Bytes.getInt(chunk, at);
            for (int i = 0; i < stores.length; ++i) {
                if (stores[i].id == storeId && storeId != FREE) {
                    ++stores[i].records;
                    stores[i].recordBytes += Bytes.getInt(chunk, at + 12);
                }
            }
        }
    }

    int slots() {
        return slots;
    }

    /** The entry of the store's record, or null. */
    IndexedRecord find(int storeId, int recordId) throws IOException {
        if (recordId <= 0 || slots == 0) {
            return null;
        }
        int start = lastFoundSlot < slots ? lastFoundSlot : 0;
        for (int n = 0, slot = start; n < slots; ++n, slot = slot + 1 < slots ? slot + 1 : 0) {
            int at = entryAt(slot);
            if (Bytes.getInt(chunk, at + 4) == recordId && Bytes.getInt(chunk, at) == storeId) {
                lastFoundSlot = slot;
                return IndexedRecord.decode(chunk, at, slot);
            }
        }
        return null;
    }

    /** The ids of the store's records, count of them, in slot order. */
    int[] idsOf(int storeId, int count) throws IOException {
        int[] ids = new int[count];
        int found = 0;
        for (int slot = 0; slot < slots && found < count; ++slot) {
            int at = entryAt(slot);
            int recordId = Bytes.getInt(chunk, at + 4);
            if (recordId != FREE && Bytes.getInt(chunk, at) == storeId) {
                ids[found++] = recordId;
            }
        }
        return ids;
    }

    /** The first entry of the store at or after slot, or null. */
    IndexedRecord nextOf(int storeId, int slot) throws IOException {
        for (; slot < slots; ++slot) {
            int at = entryAt(slot);
            if (Bytes.getInt(chunk, at + 4) != FREE && Bytes.getInt(chunk, at) == storeId) {
                return IndexedRecord.decode(chunk, at, slot);
            }
        }
        return null;
    }

    /** A free slot to take, or the slot past the end when none is free. */
    int freeSlot() throws IOException {
        if (freeSlots == 0) {
            return slots;
        }
        int slot = noFreeSlotBelow < slots ? noFreeSlotBelow : slots;
        while (slot < slots && Bytes.getInt(chunk, entryAt(slot) + 4) != FREE) {
            ++slot;
        }
        noFreeSlotBelow = slot;
        return slot;
    }

    /** Writes a record's entry: a free slot taken, one past the end added, or a change. */
    void write(IndexedRecord record, boolean taken) throws IOException {
        chunkFrom = -1;
        file.write(record.slot * IndexedRecord.SIZE, record.encode(), 0, IndexedRecord.SIZE);
        if (record.slot == slots) {
            ++slots;
        } else if (taken) {
            --freeSlots;
        }
    }

    /** Writes a record's entry as free. */
    void free(IndexedRecord record) throws IOException {
        record.recordId = FREE;
        chunkFrom = -1;
        file.write(record.slot * IndexedRecord.SIZE, record.encode(), 0, IndexedRecord.SIZE);
        ++freeSlots;
        if (record.slot < noFreeSlotBelow) {
            noFreeSlotBelow = record.slot;
        }
    }

    /** Where the entry of slot starts in the chunk, which is read when it does not hold it. */
    private int entryAt(int slot) throws IOException {
        if (chunkFrom < 0 || slot < chunkFrom || slot >= chunkFrom + chunkCount) {
            int from = slot - slot % CHUNK;
            int count = slots - from < CHUNK ? slots - from : CHUNK;
            chunkFrom = -1;
            file.readFully(from * IndexedRecord.SIZE, chunk, 0, count * IndexedRecord.SIZE);
            chunkFrom = from;
            chunkCount = count;
        }
        return (slot - chunkFrom) * IndexedRecord.SIZE;
    }
}
