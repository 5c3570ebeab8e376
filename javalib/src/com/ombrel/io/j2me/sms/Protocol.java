package com.ombrel.io.j2me.sms;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.wireless.messaging.MessageConnectionImpl;

/** "sms://number:port" (a client) or "sms://:port" (a server that receives on its port). */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return MessageConnectionImpl.open("sms:" + name);
    }
}
