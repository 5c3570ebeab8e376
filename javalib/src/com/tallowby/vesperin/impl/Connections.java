package com.tallowby.vesperin.impl;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.bluetooth.BluetoothConnectionException;

/** What the L2CAP and RFCOMM connections share: results as exceptions, and closing a slot. */
final class Connections {
    private Connections() {
    }

    static BluetoothConnectionException connectFailure(int status) {
        int reason;
        switch (status) {
            case OmbrelConstants.RK_JABWT_ERR_UNKNOWN_PSM: reason = BluetoothConnectionException.UNKNOWN_PSM; break;
            case OmbrelConstants.RK_JABWT_ERR_SECURITY_BLOCK: reason = BluetoothConnectionException.SECURITY_BLOCK; break;
            case OmbrelConstants.RK_JABWT_ERR_NO_RESOURCE: reason = BluetoothConnectionException.NO_RESOURCES; break;
            case OmbrelConstants.RK_JABWT_ERR_TIMEOUT: reason = BluetoothConnectionException.TIMEOUT; break;
            case OmbrelConstants.RK_JABWT_ERR_UNACCEPTABLE_PARAMS:
                reason = BluetoothConnectionException.UNACCEPTABLE_PARAMS;
                break;
            default: reason = BluetoothConnectionException.FAILED_NOINFO; break;
        }
        return new BluetoothConnectionException(reason, "connection failed: " + status);
    }

    static BluetoothConnectionException noSlot() {
        return new BluetoothConnectionException(BluetoothConnectionException.NO_RESOURCES, "no free connection");
    }

    /** The accept's completion as the id of the new connection. */
    static int accepted(int[] event) throws IOException {
        if (event == null) {
            throw new IOException("accept could not be started");
        }
        if (event[Requests.STATUS] == OmbrelConstants.RK_JABWT_WRN_TERMINATED) {
            throw new InterruptedIOException("the notifier was closed");
        }
        if (event[Requests.STATUS] != 0) {
            throw new IOException("accept failed: " + event[Requests.STATUS]);
        }
        return event[3];
    }

    static void checkOpen(boolean closed) throws IOException {
        if (closed) {
            throw new IOException("connection closed");
        }
    }
}
