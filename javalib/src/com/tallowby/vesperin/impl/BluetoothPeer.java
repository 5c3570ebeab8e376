package com.tallowby.vesperin.impl;

/** What the security questions need of an open L2CAP or RFCOMM connection. */
public interface BluetoothPeer {
    byte[] getRemoteAddress();

    /** OmbrelConstants.RK_JABWT_PROTOCOL_L2CAP or RK_JABWT_PROTOCOL_SPP. */
    int getKind();

    int getPsmOrChannel();

    boolean isClosed();
}
