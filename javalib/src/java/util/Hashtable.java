package java.util;

/** Natives read table, count and threshold by position: keep this field order. */
public class Hashtable {
    private HashtableEntry[] table;
    private int count;
    private int threshold;

    public Hashtable() {
        this(11);
    }

    public Hashtable(int initialCapacity) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException("Illegal Capacity: " + initialCapacity);
        }
        if (initialCapacity == 0) {
            initialCapacity = 1;
        }
        table = new HashtableEntry[initialCapacity];
        threshold = (int) ((initialCapacity * 3) / 4);
    }

    public int size() {
        return count;
    }

    public boolean isEmpty() {
        return count == 0;
    }

    private int indexFor(int hash) {
        return (hash & 0x7FFFFFFF) % table.length;
    }

    public synchronized Object get(Object key) {
        int hash = key.hashCode();
        for (HashtableEntry e = table[indexFor(hash)]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                return e.value;
            }
        }
        return null;
    }

    public synchronized boolean containsKey(Object key) {
        int hash = key.hashCode();
        for (HashtableEntry e = table[indexFor(hash)]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                return true;
            }
        }
        return false;
    }

    /** True when some key maps to a value equal to value (null is refused). */
    public synchronized boolean contains(Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        for (int i = table.length - 1; i >= 0; i--) {
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                if (e.value.equals(value)) {
                    return true;
                }
            }
        }
        return false;
    }

    /**
     * Grows the table to twice its size plus one; buckets move from the last one down,
     * each entry to the head of its new chain, so enumeration order follows.
     */
    protected void rehash() {
        HashtableEntry[] old = table;
        table = new HashtableEntry[old.length * 2 + 1];
        threshold = (table.length * 3) / 4;
        for (int i = old.length - 1; i >= 0; i--) {
            HashtableEntry e = old[i];
            while (e != null) {
                HashtableEntry next = e.next;
                int index = indexFor(e.hash);
                e.next = table[index];
                table[index] = e;
                e = next;
            }
        }
    }

    public synchronized Object put(Object key, Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        int hash = key.hashCode();
        for (HashtableEntry e = table[indexFor(hash)]; e != null; e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                Object old = e.value;
                e.value = value;
                return old;
            }
        }
        if (count >= threshold) {
            rehash();
        }
        HashtableEntry e = new HashtableEntry();
        e.hash = hash;
        e.key = key;
        e.value = value;
        int index = indexFor(hash);
        e.next = table[index];
        table[index] = e;
        count++;
        return null;
    }

    public synchronized Object remove(Object key) {
        int hash = key.hashCode();
        int index = indexFor(hash);
        HashtableEntry previous = null;
        for (HashtableEntry e = table[index]; e != null; previous = e, e = e.next) {
            if (e.hash == hash && e.key.equals(key)) {
                if (previous == null) {
                    table[index] = e.next;
                } else {
                    previous.next = e.next;
                }
                count--;
                return e.value;
            }
        }
        return null;
    }

    public synchronized void clear() {
        for (int i = 0; i < table.length; i++) {
            table[i] = null;
        }
        count = 0;
    }

    /** "{key=value, ...}" in enumeration order. */
    public synchronized String toString() {
        StringBuffer buf = new StringBuffer();
        buf.append('{');
        boolean first = true;
        for (int i = table.length - 1; i >= 0; i--) {
            for (HashtableEntry e = table[i]; e != null; e = e.next) {
                if (!first) {
                    buf.append(", ");
                }
                first = false;
                buf.append(e.key == this ? "(this Map)" : e.key.toString());
                buf.append('=');
                buf.append(e.value == this ? "(this Map)" : e.value.toString());
            }
        }
        buf.append('}');
        return buf.toString();
    }

    public synchronized Enumeration keys() {
        return new HashtableEnumerator(table, true);
    }

    public synchronized Enumeration elements() {
        return new HashtableEnumerator(table, false);
    }

    private static class HashtableEnumerator implements Enumeration {
        private final HashtableEntry[] table;
        private final boolean keys;
        private int index;
        private HashtableEntry entry;

        HashtableEnumerator(HashtableEntry[] table, boolean keys) {
            this.table = table;
            this.keys = keys;
            this.index = table.length;
        }

        public boolean hasMoreElements() {
            while (entry == null && index > 0) {
                entry = table[--index];
            }
            return entry != null;
        }

        public Object nextElement() {
            if (!hasMoreElements()) {
                throw new NoSuchElementException();
            }
            HashtableEntry e = entry;
            entry = e.next;
            return keys ? e.key : e.value;
        }
    }
}
