package java.util;

/** Natives read hash, key, value and next by position: keep this field order. */
class HashtableEntry {
    int hash;
    Object key;
    Object value;
    HashtableEntry next;
}
