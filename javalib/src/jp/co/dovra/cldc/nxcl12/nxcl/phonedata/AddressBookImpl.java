package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.AddressBook;
import com.nuvix.phonedata.AddressData;
import com.nuvix.phonedata.DataElement;
import com.nuvix.phonedata.PhoneDataConnector;

import java.io.IOException;
import java.util.Enumeration;

/** The opened address book. */
public final class AddressBookImpl implements AddressBook {
    static {
        nativeInit();
    }

    private final int handle;
    private final StoreState state = new StoreState();

    private AddressBookImpl(int handle) {
        this.handle = handle;
    }

    public static AddressBookImpl open() throws IOException {
        return new AddressBookImpl(StoreState.opened(nativeOpenPhoneData(0)));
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
        state.check();
        return DataEnumerator.list(handle, Math.max(size(), 1), 0, factory());
    }

    public Enumeration search(int kind, String key) throws IOException {
        state.check();
        if (kind < SEARCH_GROUP || kind > SEARCH_MAIL_ADDRESS) {
            throw new IllegalArgumentException("Unknown search " + kind);
        }
        return DataEnumerator.search(handle, kind, key, Math.max(size(), 1), factory());
    }

    public AddressData newElement() {
        return new AddressDataImpl();
    }

    public void addElement(AddressData data) throws IOException {
        state.check();
        if (!(data instanceof AddressDataImpl)) {
            throw new IllegalArgumentException("Not an address-book entry");
        }
        int result = nativeCreateElement(handle, (AddressDataImpl) data);
        if (result != 0) {
            throw new IOException("Cannot add the entry: " + StoreState.reason(result));
        }
    }

    public String getGroupName(int group) {
        return nativeGetGroupName(group);
    }

    public int[] getGroupNumbers() {
        int[] groups = new int[nativeGetGroupNoListCount()];
        nativeGetGroupNoList(groups);
        return groups;
    }

    public byte[] exportElement(DataElement element) throws IOException {
        state.check();
        if (element == null) {
            throw new NullPointerException();
        }
        return nativeExportElement(element);
    }

    public void close() throws IOException {
        if (state.close()) {
            int result = nativeClose(handle);
            if (result != 0) {
                throw new IOException("Cannot save the address book: " + StoreState.reason(result));
            }
        }
    }

    private DataEnumerator.Factory factory() {
        return new DataEnumerator.Factory() {
            public Object element(int id) {
                return AddressDataImpl.read(handle, id);
            }
        };
    }

    private static native boolean nativeInit();

    private static native int nativeGetGroupNoListCount();

    private static native int nativeGetGroupNoList(int[] groups);

    private static native String nativeGetGroupName(int group);

    private static native int nativeGetPhoneNumberMaxCount();

    private static native int nativeGetMailAddressMaxCount();

    private static native int nativeOpenPhoneData(int ignored);

    private static native int nativeClose(int handle);

    private static native int nativeCreateElement(int type, DataElement element);

    private static native int nativeImportElement(int value, byte[] data);

    private static native byte[] nativeExportElement(DataElement element);

    private static native int nativeGetListMaxCount(int ignored);
}
