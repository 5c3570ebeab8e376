package com.ombrel.rms;

/**
 * One entry of a suite's store table (94 bytes, big-endian): id (-1 when free), next
 * record id, version, last modification time, authorisation mode, writable flag, name
 * length and up to 32 name characters.
 */
public final class IndexedRecordStoreInfo {
    public static final int SIZE = 94;
    public static final int MAX_NAME = 32;

    int slot;
    int id;
    int nextRecordId;
    int version;
    long lastModified;
    int authMode;
    boolean writable;
    String name;
    /** The store's records in the index and their data bytes (not stored: counted at load). */
    int records;
    int recordBytes;

    public String getName() {
        return name;
    }

    public int getNextRecordId() {
        return nextRecordId;
    }

    public int getVersion() {
        return version;
    }

    public long getLastModified() {
        return lastModified;
    }

    public int getAuthMode() {
        return authMode;
    }

    public boolean isWritable() {
        return writable;
    }

    void copyFrom(IndexedRecordStoreInfo other) {
        nextRecordId = other.nextRecordId;
        version = other.version;
        lastModified = other.lastModified;
        authMode = other.authMode;
        writable = other.writable;
        name = other.name;
    }

    byte[] encode() {
        byte[] out = new byte[SIZE];
        Bytes.putInt(out, 0, id);
        Bytes.putInt(out, 4, nextRecordId);
        Bytes.putInt(out, 8, version);
        Bytes.putInt(out, 12, (int) (lastModified >>> 32));
        Bytes.putInt(out, 16, (int) lastModified);
        out[20] = (byte) authMode;
        out[21] = (byte) (writable ? 1 : 0);
        int length = name.length();
        out[22] = (byte) (length >> 8);
        out[23] = (byte) length;
        for (int i = 0; i < length; ++i) {
            char c = name.charAt(i);
            out[24 + 2 * i] = (byte) (c >> 8);
            out[25 + 2 * i] = (byte) c;
        }
        return out;
    }

    static IndexedRecordStoreInfo decode(byte[] in, int at, int slot) {
        IndexedRecordStoreInfo info = new IndexedRecordStoreInfo();
        info.slot = slot;
        info.id = Bytes.getInt(in, at);
        info.nextRecordId = Bytes.getInt(in, at + 4);
        info.version = Bytes.getInt(in, at + 8);
        info.lastModified = ((long) Bytes.getInt(in, at + 12) << 32) | (Bytes.getInt(in, at + 16) & 0xFFFFFFFFL);
        info.authMode = in[at + 20];
        info.writable = in[at + 21] != 0;
        int length = ((in[at + 22] & 0xFF) << 8) | (in[at + 23] & 0xFF);
        if (length > MAX_NAME) {
            length = MAX_NAME;
        }
        char[] name = new char[length];
        for (int i = 0; i < length; ++i) {
            name[i] = (char) (((in[at + 24 + 2 * i] & 0xFF) << 8) | (in[at + 25 + 2 * i] & 0xFF));
        }
        info.name = new String(name);
        return info;
    }
}
