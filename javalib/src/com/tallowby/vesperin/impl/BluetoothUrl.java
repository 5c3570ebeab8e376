package com.tallowby.vesperin.impl;

import javax.bluetooth.L2CAPConnection;
import javax.bluetooth.UUID;

/**
 * A btspp: or btl2cap: URL after its scheme: "//localhost:UUID;params" for a notifier,
 * "//ADDRESS:channel;params" (the PSM in hexadecimal for L2CAP) for a client.
 */
public final class BluetoothUrl {
    public final boolean server;
    public final byte[] address;
    public final int channelOrPsm;
    public final UUID uuid;
    public final String name;
    public final int flags;
    public final int receiveMtu;
    public final int transmitMtu;

    private BluetoothUrl(boolean server, byte[] address, int channelOrPsm, UUID uuid, String name, int flags,
            int receiveMtu, int transmitMtu) {
        this.server = server;
        this.address = address;
        this.channelOrPsm = channelOrPsm;
        this.uuid = uuid;
        this.name = name;
        this.flags = flags;
        this.receiveMtu = receiveMtu;
        this.transmitMtu = transmitMtu;
    }

    private static IllegalArgumentException bad(String url, String why) {
        return new IllegalArgumentException(why + ": " + url);
    }

    public static BluetoothUrl parse(String url, boolean l2cap) {
        if (!url.startsWith("//")) {
            throw bad(url, "no //");
        }
        int semicolon = url.indexOf(';');
        String target = semicolon < 0 ? url.substring(2) : url.substring(2, semicolon);
        int colon = target.indexOf(':');
        if (colon < 0) {
            throw bad(url, "no port");
        }
        String host = target.substring(0, colon), port = target.substring(colon + 1);
        boolean server = host.equals("localhost");
        byte[] address = null;
        UUID uuid = null;
        int channelOrPsm = 0;
        if (server) {
            if (!BluetoothAddress.isHex(port, port.length()) || port.length() == 0 || port.length() > 32) {
                throw bad(url, "not a UUID");
            }
            uuid = new UUID(port, false);
        } else {
            if (!BluetoothAddress.isAddress(host)) {
                throw bad(url, "not a Bluetooth address");
            }
            address = BluetoothAddress.toBytes(host);
            try {
                channelOrPsm = Integer.parseInt(port, l2cap ? 16 : 10);
            } catch (NumberFormatException e) {
                throw bad(url, "not a channel or PSM");
            }
            if (l2cap ? channelOrPsm < 1 || channelOrPsm > 0xFFFF : channelOrPsm < 1 || channelOrPsm > 30) {
                throw bad(url, "channel or PSM out of range");
            }
        }
        String name = null;
        int flags = 0;
        int receiveMtu = L2CAPConnection.DEFAULT_MTU, transmitMtu = -1;
        while (semicolon >= 0) {
            int next = url.indexOf(';', semicolon + 1);
            String param = next < 0 ? url.substring(semicolon + 1) : url.substring(semicolon + 1, next);
            semicolon = next;
            int equals = param.indexOf('=');
            if (equals < 1) {
                throw bad(url, "bad parameter " + param);
            }
            String key = param.substring(0, equals), value = param.substring(equals + 1);
            if (key.equals("name") && server) {
                name = value;
            } else if (key.equals("authenticate")) {
                flags |= flag(url, value, OmbrelConstants.RK_JABWT_BIT_AUTHENTICATE);
            } else if (key.equals("encrypt")) {
                flags |= flag(url, value, OmbrelConstants.RK_JABWT_BIT_ENCRYPT);
            } else if (key.equals("master")) {
                flags |= flag(url, value, OmbrelConstants.RK_JABWT_BIT_MASTER);
            } else if (key.equals("authorize") && server) {
                flags |= flag(url, value, OmbrelConstants.RK_JABWT_BIT_AUTHORIZE);
            } else if (l2cap && (key.equals("ReceiveMTU") || key.equals("TransmitMTU"))) {
                int mtu = mtu(url, value);
                if (key.equals("ReceiveMTU")) {
                    receiveMtu = mtu;
                } else {
                    transmitMtu = mtu;
                }
            } else {
                throw bad(url, "unknown parameter " + key);
            }
        }
        return new BluetoothUrl(server, address, channelOrPsm, uuid, name, flags, receiveMtu, transmitMtu);
    }

    private static int flag(String url, String value, int bit) {
        if (value.equals("true")) {
            return bit;
        }
        if (value.equals("false")) {
            return 0;
        }
        throw bad(url, "not true or false: " + value);
    }

    private static int mtu(String url, String value) {
        try {
            int mtu = Integer.parseInt(value);
            if (mtu >= L2CAPConnection.MINIMUM_MTU && mtu <= 0xFFFF) {
                return mtu;
            }
        } catch (NumberFormatException e) {
            // refused below
        }
        throw bad(url, "bad MTU " + value);
    }
}
