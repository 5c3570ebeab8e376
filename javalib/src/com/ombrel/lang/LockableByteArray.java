package com.ombrel.lang;

/**
 * A byte array that native code can keep in place: while it is locked the collector
 * neither moves nor reclaims it, so a platform operation may read or write it after
 * the native call that started the operation has returned.
 *
 * Each holder pins its array at most once, so a holder that is never unlocked fixes
 * one pin, not an unbounded number of them.
 */
public final class LockableByteArray {
    private final byte[] data;
    private boolean locked;

    public LockableByteArray(int length) {
        this(new byte[length]);
    }

    public LockableByteArray(byte[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        this.data = data;
    }

    public byte[] getArray() {
        return data;
    }

    /** Pins the array; false when the VM refused the pin. Locking twice pins once. */
    public synchronized boolean lock() {
        if (!locked) {
            locked = nativeLock(data);
        }
        return locked;
    }

    /** Releases this holder's pin; false when it held none or the VM refused. */
    public synchronized boolean unlock() {
        if (!locked) {
            return false;
        }
        locked = !nativeUnlock(data);
        return !locked;
    }

    /** Whether the array is pinned by anyone: this holder, another one or native code. */
    public boolean isLocked() {
        return nativeIsLocked(data);
    }

    /** Whether the array's pin count is not 0; NullPointerException for null. */
    public static native boolean nativeIsLocked(byte[] array);

    private static native boolean nativeLock(byte[] array);

    private static native boolean nativeUnlock(byte[] array);
}
