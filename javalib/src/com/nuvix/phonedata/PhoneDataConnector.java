package com.nuvix.phonedata;

import java.io.IOException;

import jp.co.dovra.cldc.nxcl12.nxcl.phonedata.AddressBookImpl;
import jp.co.dovra.cldc.nxcl12.nxcl.phonedata.ReceivedMailBoxImpl;
import jp.co.dovra.cldc.nxcl12.nxcl.phonedata.SentMailBoxImpl;

/** Opens the handset's phone-data stores and counts their elements. */
public final class PhoneDataConnector {
    public static final int RECEIVED_MAIL = 0;
    public static final int SENT_MAIL = 1;
    public static final int ADDRESS_BOOK = 2;

    private PhoneDataConnector() {
    }

    /** Opens a store (RECEIVED_MAIL, SENT_MAIL or ADDRESS_BOOK); IOException when it cannot. */
    public static PhoneDataList open(int type) throws IOException {
        switch (type) {
            case RECEIVED_MAIL:
                return ReceivedMailBoxImpl.open();
            case SENT_MAIL:
                return SentMailBoxImpl.open();
            case ADDRESS_BOOK:
                return AddressBookImpl.open();
            default:
                throw new IllegalArgumentException("Unknown phone data " + type);
        }
    }

    /** The number of elements of the store, opened for the count when it is closed; 0 on failure. */
    public static int getElementCount(int type) {
        return nativeGetElementCount(type, 0);
    }

    /** How many more elements the store takes (0 for the mail boxes). */
    public static int getRestCount(int type) {
        return nativeGetRestCount(type, 0);
    }

    /** For the stores' own enumerations. */
    public static boolean isInternalCount() {
        return nativeGetElementCountIsInternalUse();
    }

    private static native int nativeGetElementCount(int type, int ignored);

    private static native int nativeGetRestCount(int type, int ignored);

    private static native boolean nativeGetElementCountIsInternalUse();
}
