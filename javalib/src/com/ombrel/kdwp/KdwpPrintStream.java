package com.ombrel.kdwp;

import java.io.OutputStream;

/**
 * The console while the VM may have a debugger: each unit goes to the debugger as a
 * console packet when one is attached, otherwise to the VM's console.
 */
public class KdwpPrintStream extends OutputStream {
    public void write(int b) {
        writeByte(b);
    }

    public void write(byte[] b, int off, int len) {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        writeBytes(b, off, len);
    }

    public static native void writeByte(int b);

    public static native void writeBytes(byte[] b, int off, int len);

    public static native void writeChar(char c);

    public static native void writeChars(char[] c);

    public static native void writeString(String s);

    public static native void newLine();
}
