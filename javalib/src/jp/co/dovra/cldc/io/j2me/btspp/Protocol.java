package jp.co.dovra.cldc.io.j2me.btspp;

import java.io.IOException;

import javax.bluetooth.LocalDevice;
import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;
import com.tallowby.vesperin.impl.BluetoothUrl;
import com.tallowby.vesperin.impl.RFCommConnectionImpl;
import com.tallowby.vesperin.impl.RFCommConnectionNotifierImpl;

/** "btspp:": RFCOMM connections and notifiers, for the operator's Bluetooth packages only. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        nativeCheckAccessRestriction();
        LocalDevice.getLocalDevice();  // the stack runs from the first use on
        BluetoothUrl url = BluetoothUrl.parse(name, false);
        if (url.server) {
            return RFCommConnectionNotifierImpl.open(url);
        }
        return RFCommConnectionImpl.connect(url);
    }

    private static native void nativeCheckAccessRestriction();
}
