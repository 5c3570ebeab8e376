package javax.bluetooth;

import java.io.IOException;

/** The Bluetooth device cannot do what was asked in its present state. */
public class BluetoothStateException extends IOException {
    public BluetoothStateException() {
        super();
    }

    public BluetoothStateException(String msg) {
        super(msg);
    }
}
