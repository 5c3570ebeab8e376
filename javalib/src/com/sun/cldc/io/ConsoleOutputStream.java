package com.sun.cldc.io;

import java.io.OutputStream;

/** The console. Its write natives come with the console output path of the VM. */
public class ConsoleOutputStream extends OutputStream {
    public void write(int b) {
    }
}
