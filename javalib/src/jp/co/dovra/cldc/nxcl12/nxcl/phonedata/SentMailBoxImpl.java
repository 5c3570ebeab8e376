package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.DataElement;

import java.io.IOException;
import java.util.Enumeration;

/** The opened sent-mail box. */
public final class SentMailBoxImpl extends MailBoxImpl {
    static {
        nativeInit();
    }

    private SentMailBoxImpl(int handle) {
        super(handle);
    }

    public static SentMailBoxImpl open() throws IOException {
        return new SentMailBoxImpl(StoreState.opened(nativeOpenPhoneData(0)));
    }

    public int getUnreadCount() throws IOException {
        state.check();
        return 0;
    }

    public Enumeration elements(int order) throws IOException {
        return list(order);
    }

    int listMaxCount() {
        return nativeGetListMaxCount(0);
    }

    int idOf(DataElement element) {
        return nativeGetId(element);
    }

    int startDelete(int id, int call) {
        return nativeDelete(handle, id, call);
    }

    void closeBox() {
        nativeClose(handle);
    }

    private static native boolean nativeInit();

    private static native int nativeOpenPhoneData(int ignored);

    private static native int nativeClose(int handle);

    private static native int nativeGetId(DataElement element);

    private static native int nativeDelete(int type, int id, int handle);

    private static native int nativeGetListMaxCount(int ignored);
}
