package jp.co.dovra.cldc.io.j2me.btl2cap;

import java.io.IOException;

import javax.bluetooth.LocalDevice;
import javax.microedition.io.Connection;

import com.ombrel.io.ConnectionImplFactory;
import com.tallowby.vesperin.impl.BluetoothUrl;
import com.tallowby.vesperin.impl.L2CAPConnectionImpl;
import com.tallowby.vesperin.impl.L2CAPConnectionNotifierImpl;

/** "btl2cap:": L2CAP connections and notifiers, for the operator's Bluetooth packages only. */
public class Protocol implements ConnectionImplFactory {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        nativeCheckAccessRestriction();
        LocalDevice.getLocalDevice();  // the stack runs from the first use on
        BluetoothUrl url = BluetoothUrl.parse(name, true);
        if (url.server) {
            return L2CAPConnectionNotifierImpl.open(url);
        }
        return L2CAPConnectionImpl.connect(url);
    }

    private static native void nativeCheckAccessRestriction();
}
