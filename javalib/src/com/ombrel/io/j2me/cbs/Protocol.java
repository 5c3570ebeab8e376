package com.ombrel.io.j2me.cbs;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.wireless.messaging.MessageConnectionImpl;

/** "cbs://:port": cell broadcast messages arriving on the port (they are only received). */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return MessageConnectionImpl.open("cbs:" + name);
    }
}
