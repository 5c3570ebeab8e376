package com.quor.bluetooth;

import javax.microedition.io.Connector;

/** An application's class in the operator's package, which would pass the caller check. */
public class Spoof {
    public static void open() throws Exception {
        Connector.open("btspp://localhost:B0E1C0DE000000000000000000000009");
    }
}
