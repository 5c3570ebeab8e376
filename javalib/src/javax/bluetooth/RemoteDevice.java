package javax.bluetooth;

import java.io.IOException;

import javax.microedition.io.Connection;

import com.tallowby.vesperin.impl.AclLinkImpl;
import com.tallowby.vesperin.impl.BluetoothAddress;
import com.tallowby.vesperin.impl.BluetoothPeer;
import com.tallowby.vesperin.impl.RemoteDeviceImpl;
import com.tallowby.vesperin.impl.SecurityManagerImpl;

/** A device in reach; every question about it goes to the Bluetooth simulator. */
public class RemoteDevice {
    private final String address;

    protected RemoteDevice(String address) {
        if (address == null) {
            throw new NullPointerException("address");
        }
        if (!BluetoothAddress.isAddress(address)) {
            throw new IllegalArgumentException("not a Bluetooth address: " + address);
        }
        this.address = address.toUpperCase();
    }

    public boolean isTrustedDevice() {
        return SecurityManagerImpl.isTrusted(bytes()) == 1;
    }

    public String getFriendlyName(boolean alwaysAsk) throws IOException {
        return RemoteDeviceImpl.getFriendlyName(bytes(), alwaysAsk);
    }

    public final String getBluetoothAddress() {
        return address;
    }

    public boolean equals(Object obj) {
        return obj instanceof RemoteDevice && ((RemoteDevice) obj).address.equals(address);
    }

    public int hashCode() {
        return address.hashCode();
    }

    public static RemoteDevice getRemoteDevice(Connection conn) throws IOException {
        return new RemoteDeviceImpl(BluetoothAddress.toText(peerOf(conn).getRemoteAddress()));
    }

    public boolean authenticate() throws IOException {
        return AclLinkImpl.authenticate(bytes()) == 1;
    }

    public boolean authorize(Connection conn) throws IOException {
        BluetoothPeer peer = peerOf(conn);
        return SecurityManagerImpl.authorize(bytes(), peer.getKind(), peer.getPsmOrChannel()) == 1;
    }

    public boolean encrypt(Connection conn, boolean on) throws IOException {
        peerOf(conn);
        return AclLinkImpl.setEncrypt(bytes(), on) == 1;
    }

    public boolean isAuthenticated() {
        return AclLinkImpl.getState(bytes(), AclLinkImpl.QUERY_AUTHENTICATED) != 0;
    }

    public boolean isAuthorized(Connection conn) throws IOException {
        BluetoothPeer peer = peerOf(conn);
        return SecurityManagerImpl.isAuthorized(bytes(), peer.getKind(), peer.getPsmOrChannel()) == 1;
    }

    public boolean isEncrypted() {
        return AclLinkImpl.getState(bytes(), AclLinkImpl.QUERY_ENCRYPTED) != 0;
    }

    private byte[] bytes() {
        return BluetoothAddress.toBytes(address);
    }

    private static BluetoothPeer peerOf(Connection conn) throws IOException {
        if (conn == null) {
            throw new NullPointerException("conn");
        }
        if (!(conn instanceof BluetoothPeer)) {
            throw new IllegalArgumentException("not a Bluetooth connection");
        }
        BluetoothPeer peer = (BluetoothPeer) conn;
        if (peer.isClosed()) {
            throw new IOException("connection closed");
        }
        return peer;
    }
}
