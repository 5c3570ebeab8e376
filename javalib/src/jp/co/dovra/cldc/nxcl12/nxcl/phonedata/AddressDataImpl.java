package jp.co.dovra.cldc.nxcl12.nxcl.phonedata;

import com.nuvix.phonedata.AddressData;
import com.nuvix.phonedata.DataElement;

/** An address-book entry; the natives read and write its fields by name. */
public final class AddressDataImpl implements AddressData {
    static {
        nativeInit();
    }

    int _nId = 2;
    int _eId;
    int _memorydial;
    String _name;
    String _kana;
    String[] _phoneNumber;
    int _phoneNumberCount;
    String[] _mailAddress;
    int _mailAddressCount;
    int _group;
    boolean _secret;
    String _photo = "";
    int _accuracy = 1;
    String _geodetic_datum = "WGS84";
    int _latitude;
    int _longitude;

    AddressDataImpl() {
    }

    /** The entry of the id, or null when the book has none. */
    static AddressDataImpl read(int handle, int id) {
        AddressDataImpl data = new AddressDataImpl();
        if (nativeGetElementData(data, handle, id) != 0) {
            return null;
        }
        data._nId = handle;
        data._eId = id;
        return data;
    }

    public int getElementId() {
        return _eId;
    }

    public String getName() {
        return _name;
    }

    public String getKana() {
        return _kana;
    }

    public String[] getPhoneNumbers() {
        return taken(_phoneNumber, _phoneNumberCount);
    }

    public String[] getMailAddresses() {
        return taken(_mailAddress, _mailAddressCount);
    }

    public int getGroup() {
        return _group;
    }

    public boolean isSecret() {
        return _secret;
    }

    public void setId(int id) {
        _memorydial = id;
    }

    public void setName(String name) {
        _name = name;
    }

    public void setKana(String kana) {
        _kana = kana;
    }

    public void setPhoneNumbers(String[] numbers) {
        _phoneNumber = numbers;
        _phoneNumberCount = numbers == null ? 0 : numbers.length;
    }

    public void setMailAddresses(String[] addresses) {
        _mailAddress = addresses;
        _mailAddressCount = addresses == null ? 0 : addresses.length;
    }

    public void setGroup(int group) {
        _group = group;
    }

    public void setSecret(boolean secret) {
        _secret = secret;
    }

    /** A copy that shares the texts and arrays. */
    AddressDataImpl createClone() {
        AddressDataImpl clone = new AddressDataImpl();
        nativeCreateClone(this, clone);
        return clone;
    }

    static int photoFileCheck(String path) {
        return nativePhotoFileCheck(path);
    }

    private static String[] taken(String[] texts, int count) {
        int n = texts == null ? 0 : Math.min(count, texts.length);
        String[] out = new String[n];
        if (n > 0) {
            System.arraycopy(texts, 0, out, 0, n);
        }
        return out;
    }

    private static native boolean nativeInit();

    private static native int nativeGetElementData(AddressDataImpl data, int type, int id);

    private static native int nativeGetPhoneNumberMaxCount();

    private static native int nativeGetMailAddressMaxCount();

    private static native int nativePhotoFileCheck(String path);

    private static native void nativeCreateClone(AddressDataImpl source, DataElement clone);
}
