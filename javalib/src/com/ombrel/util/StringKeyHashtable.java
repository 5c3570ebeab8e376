package com.ombrel.util;

import java.util.Hashtable;

/**
 * A Hashtable whose keys are Strings. Lookups and insertions run in native code and
 * compare keys by their characters, which spares the hashCode and equals calls of
 * the general table.
 */
public class StringKeyHashtable extends Hashtable {

    public StringKeyHashtable() {
        super();
    }

    public StringKeyHashtable(int initialCapacity) {
        super(initialCapacity);
    }

    /** The value stored under key, or null; NullPointerException for a null key. */
    public final native Object get(String key);

    /** Whether a value is stored under key; NullPointerException for a null key. */
    public final native boolean containsKey(String key);

    /**
     * Stores value under key (a String; other keys give ClassCastException) and returns
     * the previous value, or null. The table grows here when it is full: the native
     * refuses a new key at the threshold.
     */
    public synchronized Object put(Object key, Object value) {
        if (key != null && !(key instanceof String)) {
            throw new ClassCastException();
        }
        try {
            return nativePut(key, value);
        } catch (ArrayIndexOutOfBoundsException full) {
            rehash();
            return nativePut(key, value);
        }
    }

    private native Object nativePut(Object key, Object value);
}
