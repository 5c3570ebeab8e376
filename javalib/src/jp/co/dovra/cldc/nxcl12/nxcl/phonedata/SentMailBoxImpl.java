package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.DataElement;
import com.nuvix.phonedata.MailBox;
import com.nuvix.phonedata.PhoneDataConnector;
import com.ombrel.micro.thread.NativeThreadJoinner;

import java.io.IOException;
import java.util.Enumeration;

/** The opened sent-mail box. */
public final class SentMailBoxImpl implements MailBox {
    static {
        nativeInit();
    }

    private final int handle;
    private final StoreState state = new StoreState();

    private SentMailBoxImpl(int handle) {
        this.handle = handle;
    }

    public static SentMailBoxImpl open() throws IOException {
        return new SentMailBoxImpl(StoreState.opened(nativeOpenPhoneData(0)));
    }

    public int size() throws IOException {
        state.check();
        return PhoneDataConnector.getElementCount(handle);
    }

    public int getMaxCount() throws IOException {
        state.check();
        return nativeGetListMaxCount(0);
    }

    public Enumeration elements() throws IOException {
        return elements(NEWEST_FIRST);
    }

    public Enumeration elements(int order) throws IOException {
        state.check();
        return DataEnumerator.list(handle, Math.max(size(), 1), order, new DataEnumerator.Factory() {
            public Object element(int id) {
                return MailDataImpl.read(handle, id, state);
            }
        });
    }

    public void delete(DataElement element) throws IOException {
        state.check();
        if (element == null) {
            throw new NullPointerException();
        }
        if (!(element instanceof MailDataImpl) || ((MailDataImpl) element).getBoxHandle() != handle) {
            throw new IllegalArgumentException("Not a mail of this box");
        }
        int call = NativeThreadJoinner.newHandle();
        int started = nativeDelete(handle, nativeGetId(element), call);
        if (started != 0) {
            NativeThreadJoinner.release(call);
            throw new IOException("Cannot delete the mail: " + started);
        }
        int[] outcome;
        try {
            outcome = NativeThreadJoinner.waitFor(call);
        } catch (InterruptedException e) {
            throw new IOException("Interrupted");
        }
        if (outcome[0] != 0) {
            throw new IOException("Cannot delete the mail: " + outcome[1]);
        }
    }

    public int getUnreadCount() throws IOException {
        state.check();
        return 0;
    }

    public void close() throws IOException {
        if (state.close()) {
            nativeClose(handle);
        }
    }

    private static native boolean nativeInit();

    private static native int nativeOpenPhoneData(int ignored);

    private static native int nativeClose(int handle);

    private static native int nativeGetId(DataElement element);

    private static native int nativeDelete(int type, int id, int handle);

    private static native int nativeGetListMaxCount(int ignored);
}
