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
    // The current record was deleted: the enumeration stands in the gap it left, and
    // position is the index of the record that followed it (ids.length when none did).
    private boolean inGap;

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
        return moveTo(nextIndex());
    }

    public byte[] previousRecord()
            throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        checkStoreOpen();
        return store.getRecord(previousRecordId());
    }

    public int previousRecordId() throws InvalidRecordIDException {
        checkAlive();
        return moveTo(previousIndex());
    }

    public boolean hasNextElement() {
        checkAlive();
        return nextIndex() < ids.length;
    }

    public boolean hasPreviousElement() {
        checkAlive();
        return previousIndex() >= 0;
    }

    public void reset() {
        checkAlive();
        position = -1;
        inGap = false;
    }

    private int nextIndex() {
        if (position < 0) {
            return 0;
        }
        return inGap ? position : position + 1;
    }

    private int previousIndex() {
        return position < 0 ? ids.length - 1 : position - 1;
    }

    private int moveTo(int index) throws InvalidRecordIDException {
        if (index < 0 || index >= ids.length) {
            throw new InvalidRecordIDException();
        }
        position = index;
        inGap = false;
        return ids[position];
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
     * enumeration stands in the gap after the nearest earlier record that is left, so that
     * the next record is the one that followed it and the previous the one before it.
     */
    private void build() {
        int[] before = ids;
        boolean wasInGap = inGap;
        // The last record of the old set that lies before the gap or is the current one.
        int lastBefore = before == null || position < 0 ? -1 : Math.min(wasInGap ? position - 1 : position,
                                                                       before.length - 1);
        boolean hadPlace = before != null && position >= 0;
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
        inGap = false;
        if (!hadPlace) {
            return;
        }
        if (!wasInGap && lastBefore >= 0 && (position = indexOf(before[lastBefore])) >= 0) {
            return;
        }
        int earlier = -1;
        for (int k = wasInGap ? lastBefore : lastBefore - 1; k >= 0 && earlier < 0; --k) {
            earlier = indexOf(before[k]);
        }
        position = earlier + 1;
        inGap = true;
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
