package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import java.io.IOException;

/** The open state of one opened store, shared by the store and the elements read from it. */
final class StoreState {
    private boolean open = true;

    synchronized void check() throws IOException {
        if (!open) {
            throw new IOException("The phone data is closed");
        }
    }

    synchronized boolean close() {
        boolean was = open;
        open = false;
        return was;
    }

    /** IOException for an open failure: -11 already open, anything else unreadable. */
    static int opened(int handle) throws IOException {
        if (handle == -11) {
            throw new IOException("The phone data is already open");
        }
        if (handle < 0) {
            throw new IOException("Cannot open the phone data: " + reason(handle));
        }
        return handle;
    }

    /** Why a store operation failed: the native side's words (the file and the cause), else the code. */
    static String reason(int code) {
        String failure = nativeTakeFailure();
        return failure != null ? failure : String.valueOf(code);
    }

    private static native String nativeTakeFailure();
}
