package javax.bluetooth;

import java.util.Vector;

/** A value of a service record attribute, typed as the service discovery protocol types it. */
public class DataElement {
    public static final int NULL = 0;
    public static final int U_INT_1 = 8;
    public static final int U_INT_2 = 9;
    public static final int U_INT_4 = 10;
    public static final int U_INT_8 = 11;
    public static final int U_INT_16 = 12;
    public static final int INT_1 = 16;
    public static final int INT_2 = 17;
    public static final int INT_4 = 18;
    public static final int INT_8 = 19;
    public static final int INT_16 = 20;
    public static final int UUID = 24;
    public static final int STRING = 32;
    public static final int BOOL = 40;
    public static final int DATSEQ = 48;
    public static final int DATALT = 56;
    public static final int URL = 64;

    private final int type;
    private long number;
    private boolean bool;
    private Object object;
    private Vector elements;

    public DataElement(int valueType) {
        if (valueType != NULL && valueType != DATSEQ && valueType != DATALT) {
            throw new IllegalArgumentException("not NULL, DATSEQ or DATALT: " + valueType);
        }
        type = valueType;
        if (valueType != NULL) {
            elements = new Vector();
        }
    }

    public DataElement(boolean bool) {
        type = BOOL;
        this.bool = bool;
    }

    public DataElement(int valueType, long value) {
        long low, high;
        switch (valueType) {
            case U_INT_1: low = 0; high = 0xFFL; break;
            case U_INT_2: low = 0; high = 0xFFFFL; break;
            case U_INT_4: low = 0; high = 0xFFFFFFFFL; break;
            case INT_1: low = -0x80L; high = 0x7FL; break;
            case INT_2: low = -0x8000L; high = 0x7FFFL; break;
            case INT_4: low = -0x80000000L; high = 0x7FFFFFFFL; break;
            case INT_8: low = Long.MIN_VALUE; high = Long.MAX_VALUE; break;
            default: throw new IllegalArgumentException("not an integer type of 8 bytes or less: " + valueType);
        }
        if (value < low || value > high) {
            throw new IllegalArgumentException("value out of range for type " + valueType + ": " + value);
        }
        type = valueType;
        number = value;
    }

    public DataElement(int valueType, Object value) {
        switch (valueType) {
            case URL:
            case STRING:
                if (!(value instanceof String)) {
                    throw new IllegalArgumentException("a String is needed");
                }
                object = value;
                break;
            case UUID:
                if (!(value instanceof UUID)) {
                    throw new IllegalArgumentException("a UUID is needed");
                }
                object = value;
                break;
            case U_INT_8:
            case U_INT_16:
            case INT_16:
                int length = valueType == U_INT_8 ? 8 : 16;
                if (!(value instanceof byte[]) || ((byte[]) value).length != length) {
                    throw new IllegalArgumentException("a byte[" + length + "] is needed");
                }
                object = copy((byte[]) value);
                break;
            default:
                throw new IllegalArgumentException("not a type with an object value: " + valueType);
        }
        type = valueType;
    }

    private void requireList() {
        if (elements == null) {
            throw new ClassCastException("not DATSEQ or DATALT");
        }
    }

    public void addElement(DataElement elem) {
        if (elem == null) {
            throw new NullPointerException("elem");
        }
        requireList();
        elements.addElement(elem);
    }

    public void insertElementAt(DataElement elem, int index) {
        if (elem == null) {
            throw new NullPointerException("elem");
        }
        requireList();
        if (index < 0 || index > elements.size()) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        elements.insertElementAt(elem, index);
    }

    public int getSize() {
        requireList();
        return elements.size();
    }

    public boolean removeElement(DataElement elem) {
        if (elem == null) {
            throw new NullPointerException("elem");
        }
        requireList();
        return elements.removeElement(elem);
    }

    public int getDataType() {
        return type;
    }

    public long getLong() {
        switch (type) {
            case U_INT_1: case U_INT_2: case U_INT_4: case INT_1: case INT_2: case INT_4: case INT_8:
                return number;
            default:
                throw new ClassCastException("not an integer of 8 bytes or less");
        }
    }

    public boolean getBoolean() {
        if (type != BOOL) {
            throw new ClassCastException("not BOOL");
        }
        return bool;
    }

    /** The UUID, String or byte[] (a copy), or an Enumeration of the members. */
    public Object getValue() {
        switch (type) {
            case URL: case STRING: case UUID:
                return object;
            case U_INT_8: case U_INT_16: case INT_16:
                return copy((byte[]) object);
            case DATSEQ: case DATALT:
                return copyOfElements().elements();
            default:
                throw new ClassCastException("no object value for type " + type);
        }
    }

    private static byte[] copy(byte[] bytes) {
        byte[] copy = new byte[bytes.length];
        System.arraycopy(bytes, 0, copy, 0, bytes.length);
        return copy;
    }

    private Vector copyOfElements() {
        Vector copy = new Vector(elements.size());
        for (int i = 0; i < elements.size(); i++) {
            copy.addElement(elements.elementAt(i));
        }
        return copy;
    }
}
