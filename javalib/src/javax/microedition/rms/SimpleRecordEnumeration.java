package javax.microedition.rms;

/**
 * The enumeration of RecordStore.enumerateRecords: the ids of the records the filter
 * accepts, in the comparator's order (ascending ids without one). Before the first
 * next the position is outside the set, so previous starts at the last record.
 */
final class SimpleRecordEnumeration implements RecordEnumeration, RecordListener {
    private final RecordStore store;
    private final RecordFilter filter;
    private final RecordComparator comparator;
    private boolean keptUpdated;
    private boolean destroyed;
    private int[] ids;
    private int position = -1;  // index of the current record, -1 for none

    SimpleRecordEnumeration(RecordStore store, RecordFilter filter, RecordComparator comparator,
            boolean keepUpdated) {
        this.store = store;
        this.filter = filter;
        this.comparator = comparator;
        build();
        keepUpdated(keepUpdated);
    }

    public int numRecords() {
        checkAlive();
        return ids.length;
    }

    public byte[] nextRecord() throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        checkStoreOpen();
        return store.getRecord(nextRecordId());
    }

    public int nextRecordId() throws InvalidRecordIDException {
        checkAlive();
        int next = position < 0 ? 0 : position + 1;
        if (next >= ids.length) {
            throw new InvalidRecordIDException();
        }
        position = next;
        return ids[position];
    }

    public byte[] previousRecord()
            throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        checkStoreOpen();
        return store.getRecord(previousRecordId());
    }

    public int previousRecordId() throws InvalidRecordIDException {
        checkAlive();
        int previous = position < 0 ? ids.length - 1 : position - 1;
        if (previous < 0) {
            throw new InvalidRecordIDException();
        }
        position = previous;
        return ids[position];
    }

    public boolean hasNextElement() {
        checkAlive();
        return (position < 0 ? 0 : position + 1) < ids.length;
    }

    public boolean hasPreviousElement() {
        checkAlive();
        return (position < 0 ? ids.length - 1 : position - 1) >= 0;
    }

    public void reset() {
        checkAlive();
        position = -1;
    }

    public void rebuild() {
        checkAlive();
        build();
    }

    public void keepUpdated(boolean keepUpdated) {
        checkAlive();
        keptUpdated = keepUpdated;
        if (keepUpdated) {
            store.addRecordListener(this);
            build();
        } else {
            store.removeRecordListener(this);
        }
    }

    public boolean isKeptUpdated() {
        checkAlive();
        return keptUpdated;
    }

    public void destroy() {
        checkAlive();
        store.removeRecordListener(this);
        destroyed = true;
        ids = null;
    }

    public void recordAdded(RecordStore recordStore, int recordId) {
        build();
    }

    public void recordChanged(RecordStore recordStore, int recordId) {
        build();
    }

    public void recordDeleted(RecordStore recordStore, int recordId) {
        build();
    }

    /**
     * Keeps the current record current when it is still in the set; when it is gone, the
     * enumeration stands after the nearest earlier record that is left, so that the next
     * record is the one that followed it.
     */
    private void build() {
        int[] before = ids;
        int beforePosition = before != null && position < before.length ? position : -1;
        int current = beforePosition >= 0 ? before[beforePosition] : -1;
        int[] all = store.isOpen() ? store.recordIds() : new int[0];
        int[] kept = new int[all.length];
        byte[][] data = new byte[all.length][];
        int count = 0;
        for (int i = 0; i < all.length; ++i) {
            byte[] bytes = null;
            if (filter != null || comparator != null) {
                try {
                    bytes = store.getRecord(all[i]);
                } catch (RecordStoreException e) {
                    continue;
                }
            }
            if (filter == null || filter.matches(bytes)) {
                data[count] = bytes;
                kept[count++] = all[i];
            }
        }
        if (comparator != null) {
            sort(kept, data, count);
        }
        ids = new int[count];
        System.arraycopy(kept, 0, ids, 0, count);
        position = -1;
        for (int k = beforePosition; k >= 0 && position < 0; --k) {
            position = indexOf(before[k]);
        }
    }

    private int indexOf(int id) {
        for (int i = 0; i < ids.length; ++i) {
            if (ids[i] == id) {
                return i;
            }
        }
        return -1;
    }

    /** Stable insertion sort: a record moves before another only when it PRECEDES it. */
    private void sort(int[] keys, byte[][] data, int count) {
        for (int i = 1; i < count; ++i) {
            int key = keys[i];
            byte[] bytes = data[i];
            int j = i - 1;
            while (j >= 0 && comparator.compare(bytes, data[j]) == RecordComparator.PRECEDES) {
                keys[j + 1] = keys[j];
                data[j + 1] = data[j];
                --j;
            }
            keys[j + 1] = key;
            data[j + 1] = bytes;
        }
    }

    private void checkAlive() {
        if (destroyed) {
            throw new IllegalStateException();
        }
    }

    private void checkStoreOpen() throws RecordStoreNotOpenException {
        checkAlive();
        if (!store.isOpen()) {
            throw new RecordStoreNotOpenException();
        }
    }
}
