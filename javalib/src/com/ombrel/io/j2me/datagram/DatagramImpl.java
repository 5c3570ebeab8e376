package com.ombrel.io.j2me.datagram;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;

import javax.microedition.io.Datagram;

import com.ombrel.io.GenericConnection;

/**
 * A datagram over a byte array: the data between offset and offset + length, an
 * address "datagram://host:port", and a read and write position for the DataInput and
 * DataOutput methods (writing sets the length to what was written).
 */
public class DatagramImpl implements Datagram {
    private byte[] buffer;
    private int offset;
    private int length;
    private String address;
    private int position;

    DatagramImpl(byte[] buffer, int size) {
        setData(buffer, 0, size);
    }

    public String getAddress() {
        return address;
    }

    public byte[] getData() {
        return buffer;
    }

    public int getLength() {
        return length;
    }

    public int getOffset() {
        return offset;
    }

    public void setAddress(String addr) throws IOException {
        if (addr != null) {
            String[] parts = UDPConnectionImpl.split(addr);
            String host = parts[0];
            if (parts[1].length() > 0) {
                GenericConnection.parsePort(parts[1]);
            }
            GenericConnection.checkHostLength(host);
            if (host.length() > 0 && !checkHostName(host)) {
                throw new IllegalArgumentException("Unknown host: " + host);
            }
        }
        address = addr;
    }

    private static QueryEventListenerThread queries;

    /** Whether the host name resolves; asked of the datagram tasks, one question at a time. */
    static synchronized boolean checkHostName(String host) throws IOException {
        if (queries == null) {
            queries = new QueryEventListenerThread();
            queries.startAndWait();
        }
        queries.expect();
        if (nativeCheckHostName(host.getBytes()) != 0) {
            throw new IOException("Cannot check host " + host);
        }
        return queries.await();
    }

    /** An address that needs no check: the connection's own, or a sender's. */
    void setKnownAddress(String addr) {
        address = addr;
    }

    public void setAddress(Datagram reference) {
        address = reference.getAddress();
    }

    public void setLength(int len) {
        if (len < 0 || offset + len > buffer.length) {
            throw new IllegalArgumentException("Invalid length");
        }
        length = len;
    }

    public void setData(byte[] data, int off, int len) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off > data.length - len) {
            throw new IllegalArgumentException("Invalid range");
        }
        buffer = data;
        offset = off;
        length = len;
        position = 0;
    }

    public void reset() {
        position = 0;
        length = 0;
    }

    // ---- reading ------------------------------------------------------------------------

    private int next() throws IOException {
        if (position >= length) {
            throw new EOFException();
        }
        return buffer[offset + position++] & 0xFF;
    }

    private DataInputStream view(int count) throws IOException {
        if (position + count > length) {
            throw new EOFException();
        }
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(buffer, offset + position, count));
        position += count;
        return in;
    }

    public void readFully(byte[] b) throws IOException {
        readFully(b, 0, b.length);
    }

    public void readFully(byte[] b, int off, int len) throws IOException {
        if (position + len > length) {
            throw new EOFException();
        }
        System.arraycopy(buffer, offset + position, b, off, len);
        position += len;
    }

    public int skipBytes(int n) throws IOException {
        int skipped = Math.min(Math.max(n, 0), length - position);
        position += skipped;
        return skipped;
    }

    public boolean readBoolean() throws IOException {
        return next() != 0;
    }

    public byte readByte() throws IOException {
        return (byte) next();
    }

    public int readUnsignedByte() throws IOException {
        return next();
    }

    public short readShort() throws IOException {
        return view(2).readShort();
    }

    public int readUnsignedShort() throws IOException {
        return view(2).readUnsignedShort();
    }

    public char readChar() throws IOException {
        return view(2).readChar();
    }

    public int readInt() throws IOException {
        return view(4).readInt();
    }

    public long readLong() throws IOException {
        return view(8).readLong();
    }

    public float readFloat() throws IOException {
        return view(4).readFloat();
    }

    public double readDouble() throws IOException {
        return view(8).readDouble();
    }

    public String readUTF() throws IOException {
        int size = view(2).readUnsignedShort();
        position -= 2;
        return view(size + 2).readUTF();
    }

    // ---- writing ------------------------------------------------------------------------

    private void put(byte[] bytes, int off, int len) throws IOException {
        if (offset + position + len > buffer.length) {
            throw new IOException("Datagram full");
        }
        System.arraycopy(bytes, off, buffer, offset + position, len);
        position += len;
        length = position;
    }

    private void put(ByteArrayOutputStream out) throws IOException {
        byte[] bytes = out.toByteArray();
        put(bytes, 0, bytes.length);
    }

    public void write(int b) throws IOException {
        put(new byte[] {(byte) b}, 0, 1);
    }

    public void write(byte[] b) throws IOException {
        put(b, 0, b.length);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        put(b, off, len);
    }

    public void writeBoolean(boolean v) throws IOException {
        write(v ? 1 : 0);
    }

    public void writeByte(int v) throws IOException {
        write(v);
    }

    public void writeShort(int v) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        new DataOutputStream(out).writeShort(v);
        put(out);
    }

    public void writeChar(int v) throws IOException {
        writeShort(v);
    }

    public void writeInt(int v) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        new DataOutputStream(out).writeInt(v);
        put(out);
    }

    public void writeLong(long v) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        new DataOutputStream(out).writeLong(v);
        put(out);
    }

    public void writeFloat(float v) throws IOException {
        writeInt(Float.floatToIntBits(v));
    }

    public void writeDouble(double v) throws IOException {
        writeLong(Double.doubleToLongBits(v));
    }

    public void writeChars(String s) throws IOException {
        for (int i = 0; i < s.length(); i++) {
            writeChar(s.charAt(i));
        }
    }

    public void writeUTF(String str) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        new DataOutputStream(out).writeUTF(str);
        put(out);
    }

    private static native int nativeCheckHostName(byte[] host);
}
