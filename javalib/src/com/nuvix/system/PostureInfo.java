package com.nuvix.system;

/** One sample of the motion sensor: ten signed 16-bit values. */
public final class PostureInfo {
    public static final int VALUE_COUNT = 10;

    private final short[] values = new short[VALUE_COUNT];

    private PostureInfo(byte[] buffer, int offset) {
        for (int i = 0; i < VALUE_COUNT; i++) {
            int low = buffer[offset + 2 * i] & 0xFF;
            int high = buffer[offset + 2 * i + 1];
            values[i] = (short) ((high << 8) | low);
        }
    }

    public int getValue(int index) {
        if (index < 0 || index >= VALUE_COUNT) {
            throw new IllegalArgumentException("index");
        }
        return values[index];
    }

    /** The latest sample; null when none is loaded. */
    public static PostureInfo getLatest() {
        byte[] buffer = new byte[nativeGetBufferSize()];
        return nativeGetPostureInfoLatest(buffer) == 0 ? new PostureInfo(buffer, 0) : null;
    }

    /** The first `count` samples; null when fewer are loaded. */
    public static PostureInfo[] getStack(int count) {
        if (count < 0) {
            throw new IllegalArgumentException("count");
        }
        int size = nativeGetBufferSize();
        byte[] buffer = new byte[count * size];
        if (nativeGetPostureInfoStack(count, buffer) != 0) {
            return null;
        }
        PostureInfo[] samples = new PostureInfo[count];
        for (int i = 0; i < count; i++) {
            samples[i] = new PostureInfo(buffer, i * size);
        }
        return samples;
    }

    private static native int nativeGetBufferSize();

    private static native int nativeGetPostureInfoLatest(byte[] buffer);

    private static native int nativeGetPostureInfoStack(int count, byte[] buffer);
}
