package com.tallowby.vesperin.impl;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.Enumeration;

import javax.bluetooth.DataElement;
import javax.bluetooth.UUID;

/**
 * Data elements in the binary form of the service discovery protocol: a header byte
 * (type descriptor and size index), an optional length, the value. A service record is
 * a sequence of (attribute id, value) pairs. Reading trusts no length: data from the
 * simulator that does not hold together gives an IOException.
 */
final class SdpCodec {
    private static final int MAX_DEPTH = 32;

    private SdpCodec() {
    }

    static byte[] encode(DataElement element) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        write(element, out);
        return out.toByteArray();
    }

    private static void writeNumber(ByteArrayOutputStream out, long value, int bytes) {
        for (int i = bytes - 1; i >= 0; i--) {
            out.write((int) (value >> (8 * i)) & 0xFF);
        }
    }

    private static void writeSized(ByteArrayOutputStream out, int descriptor, byte[] body) {
        if (body.length <= 0xFF) {
            out.write(descriptor << 3 | 5);
            writeNumber(out, body.length, 1);
        } else if (body.length <= 0xFFFF) {
            out.write(descriptor << 3 | 6);
            writeNumber(out, body.length, 2);
        } else {
            out.write(descriptor << 3 | 7);
            writeNumber(out, body.length, 4);
        }
        out.write(body, 0, body.length);
    }

    private static byte[] utf8(String text) {
        try {
            return text.getBytes("UTF-8");
        } catch (IOException e) {
            return text.getBytes();
        }
    }

    private static void write(DataElement element, ByteArrayOutputStream out) {
        int type = element.getDataType();
        switch (type) {
            case DataElement.NULL:
                out.write(0);
                break;
            case DataElement.BOOL:
                out.write(5 << 3);
                out.write(element.getBoolean() ? 1 : 0);
                break;
            case DataElement.U_INT_1: case DataElement.U_INT_2: case DataElement.U_INT_4:
            case DataElement.INT_1: case DataElement.INT_2: case DataElement.INT_4: case DataElement.INT_8:
                out.write(type);
                writeNumber(out, element.getLong(), 1 << (type & 7));
                break;
            case DataElement.U_INT_8: case DataElement.U_INT_16: case DataElement.INT_16:
                out.write(type);
                byte[] raw = (byte[]) element.getValue();
                out.write(raw, 0, raw.length);
                break;
            case DataElement.UUID:
                out.write(3 << 3 | 4);
                byte[] uuid = BluetoothAddress.uuidBytes((UUID) element.getValue());
                out.write(uuid, 0, uuid.length);
                break;
            case DataElement.STRING:
            case DataElement.URL:
                writeSized(out, type >> 3, utf8((String) element.getValue()));
                break;
            default:
                ByteArrayOutputStream members = new ByteArrayOutputStream();
                for (Enumeration e = (Enumeration) element.getValue(); e.hasMoreElements();) {
                    write((DataElement) e.nextElement(), members);
                }
                writeSized(out, type >> 3, members.toByteArray());
                break;
        }
    }

    /** A reading position over bytes that the data may not pass. */
    static final class Reader {
        private final byte[] data;
        private int at;
        private final int end;

        Reader(byte[] data) {
            this(data, 0, data.length);
        }

        private Reader(byte[] data, int at, int end) {
            this.data = data;
            this.at = at;
            this.end = end;
        }

        boolean atEnd() {
            return at >= end;
        }

        private void need(long count) throws IOException {
            if (count < 0 || count > end - at) {
                throw new IOException("service record data ends early");
            }
        }

        private long number(int bytes) throws IOException {
            need(bytes);
            long value = 0;
            for (int i = 0; i < bytes; i++) {
                value = value << 8 | (data[at++] & 0xFF);
            }
            return value;
        }

        private byte[] bytes(int count) throws IOException {
            need(count);
            byte[] copy = new byte[count];
            System.arraycopy(data, at, copy, 0, count);
            at += count;
            return copy;
        }

        private long length(int sizeIndex) throws IOException {
            switch (sizeIndex) {
                case 5: return number(1);
                case 6: return number(2);
                case 7: return number(4);
                default: throw new IOException("bad size index " + sizeIndex);
            }
        }

        DataElement read() throws IOException {
            return read(0);
        }

        private DataElement read(int depth) throws IOException {
            if (depth > MAX_DEPTH) {
                throw new IOException("service record data nests too deep");
            }
            int header = (int) number(1);
            int descriptor = header >> 3, size = header & 7;
            switch (descriptor) {
                case 0:
                    return new DataElement(DataElement.NULL);
                case 1:
                case 2:
                    if (size > 4) {
                        throw new IOException("bad integer size " + size);
                    }
                    if (size >= 3 && !(descriptor == 2 && size == 3)) {
                        return new DataElement(header, bytes(1 << size));
                    }
                    long value = number(1 << size);
                    if (descriptor == 2 && size < 3) {
                        int shift = 64 - (8 << size);
                        value = (value << shift) >> shift;
                    }
                    return new DataElement(header, value);
                case 3:
                    if (size == 1 || size == 2) {
                        return new DataElement(DataElement.UUID, new UUID(number(1 << size)));
                    }
                    if (size != 4) {
                        throw new IOException("bad UUID size " + size);
                    }
                    return new DataElement(DataElement.UUID, new UUID(BluetoothAddress.toText(bytes(16)), false));
                case 4:
                case 8:
                    byte[] text = bytes((int) checkedLength(size));
                    return new DataElement(descriptor << 3, new String(text, "UTF-8"));
                case 5:
                    return new DataElement(number(1) != 0);
                case 6:
                case 7:
                    int count = (int) checkedLength(size);
                    Reader members = new Reader(data, at, at + count);
                    at += count;
                    DataElement list = new DataElement(descriptor << 3);
                    while (!members.atEnd()) {
                        list.addElement(members.read(depth + 1));
                    }
                    return list;
                default:
                    throw new IOException("bad data element type " + descriptor);
            }
        }

        private long checkedLength(int size) throws IOException {
            long count = length(size);
            need(count);
            return count;
        }
    }
}
