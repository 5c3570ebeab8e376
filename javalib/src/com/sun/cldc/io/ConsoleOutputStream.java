package com.sun.cldc.io;

import java.io.OutputStream;

/** The console: bytes go to the VM's console output. */
public class ConsoleOutputStream extends OutputStream {
    public native void write(int b);

    public native void write(byte[] b, int off, int len);
}
