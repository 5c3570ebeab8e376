package com.ombrel.rms;

/**
 * One entry of a suite's index (16 bytes, big-endian): owning store id, record id
 * (-1 when free), offset of the data in the data file, data length.
 */
final class IndexedRecord {
    static final int SIZE = 16;

    int slot;
    int storeId;
    int recordId;
    int offset;
    int length;

    byte[] encode() {
        byte[] out = new byte[SIZE];
        Bytes.putInt(out, 0, storeId);
        Bytes.putInt(out, 4, recordId);
        Bytes.putInt(out, 8, offset);
        Bytes.putInt(out, 12, length);
        return out;
    }

    static IndexedRecord decode(byte[] in, int at, int slot) {
        IndexedRecord record = new IndexedRecord();
        record.slot = slot;
        record.storeId = Bytes.getInt(in, at);
        record.recordId = Bytes.getInt(in, at + 4);
        record.offset = Bytes.getInt(in, at + 8);
        record.length = Bytes.getInt(in, at + 12);
        return record;
    }
}
