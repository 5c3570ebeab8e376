package com.quor.rms;

/**
 * The operator's record cache of the "QUOR EnhancedRMS" option. The handset keeps no
 * store behind the cache, so flushing it always succeeds at once.
 */
public final class CachedRecords {
    private CachedRecords() {
    }

    public static native void flush();
}
