package com.ombrel.io.j2me.comm;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;

/** "comm:PORT;baudrate=9600;bitsperchar=8;stopbits=1;parity=none;blocking=on;autocts=on;autorts=on". */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return CommConnectionImpl.open(name, timeouts);
    }
}
