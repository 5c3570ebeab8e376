package com.tallowby.vesperin.impl;

import java.io.IOException;
import java.util.Enumeration;
import java.util.Hashtable;

import javax.bluetooth.DataElement;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.bluetooth.UUID;

/** The attributes of a service record and what they say about reaching the service. */
public abstract class ServiceRecordImpl implements ServiceRecord {
    public static final int SERVICE_RECORD_HANDLE = 0x0000;
    public static final int SERVICE_CLASS_ID_LIST = 0x0001;
    public static final int PROTOCOL_DESCRIPTOR_LIST = 0x0004;
    public static final int SERVICE_NAME = 0x0100;

    static final UUID L2CAP = new UUID(0x0100);
    static final UUID RFCOMM = new UUID(0x0003);

    protected final Hashtable attributes = new Hashtable();

    public DataElement getAttributeValue(int attrID) {
        checkId(attrID);
        return (DataElement) attributes.get(new Integer(attrID));
    }

    public int[] getAttributeIDs() {
        int[] ids = new int[attributes.size()];
        int i = 0;
        for (Enumeration e = attributes.keys(); e.hasMoreElements();) {
            ids[i++] = ((Integer) e.nextElement()).intValue();
        }
        return ids;
    }

    static void checkId(int attrID) {
        if (attrID < 0 || attrID > 0xFFFF) {
            throw new IllegalArgumentException("not an attribute id: " + attrID);
        }
    }

    /** The address the service is reached at. */
    protected abstract String hostAddress();

    public String getConnectionURL(int requiredSecurity, boolean mustBeMaster) {
        String options;
        switch (requiredSecurity) {
            case NOAUTHENTICATE_NOENCRYPT: options = ";authenticate=false;encrypt=false"; break;
            case AUTHENTICATE_NOENCRYPT: options = ";authenticate=true;encrypt=false"; break;
            case AUTHENTICATE_ENCRYPT: options = ";authenticate=true;encrypt=true"; break;
            default: throw new IllegalArgumentException("not a security level: " + requiredSecurity);
        }
        options += ";master=" + mustBeMaster;
        long channel = protocolParameter(RFCOMM);
        if (channel >= 0) {
            return "btspp://" + hostAddress() + ":" + channel + options;
        }
        long psm = protocolParameter(L2CAP);
        if (psm >= 0) {
            return "btl2cap://" + hostAddress() + ":" + Long.toString(psm, 16).toUpperCase() + options;
        }
        return null;
    }

    /** The number after the protocol's UUID in the protocol descriptor list, or -1. */
    long protocolParameter(UUID protocol) {
        DataElement list = (DataElement) attributes.get(new Integer(PROTOCOL_DESCRIPTOR_LIST));
        if (list == null || list.getDataType() != DataElement.DATSEQ) {
            return -1;
        }
        for (Enumeration e = (Enumeration) list.getValue(); e.hasMoreElements();) {
            DataElement descriptor = (DataElement) e.nextElement();
            if (descriptor.getDataType() != DataElement.DATSEQ || descriptor.getSize() < 2) {
                continue;
            }
            Enumeration parts = (Enumeration) descriptor.getValue();
            DataElement id = (DataElement) parts.nextElement();
            DataElement parameter = (DataElement) parts.nextElement();
            if (id.getDataType() == DataElement.UUID && protocol.equals(id.getValue())
                    && parameter.getDataType() >= DataElement.U_INT_1 && parameter.getDataType() <= DataElement.U_INT_4) {
                return parameter.getLong();
            }
        }
        return -1;
    }

    /** The attributes as a sequence of (id, value) pairs. */
    byte[] serialize() {
        DataElement list = new DataElement(DataElement.DATSEQ);
        int[] ids = getAttributeIDs();
        sort(ids);
        for (int i = 0; i < ids.length; i++) {
            list.addElement(new DataElement(DataElement.U_INT_2, ids[i]));
            list.addElement((DataElement) attributes.get(new Integer(ids[i])));
        }
        return SdpCodec.encode(list);
    }

    /** Takes the attributes of serialized (id, value) pairs. */
    void readAttributes(byte[] data) throws IOException {
        SdpCodec.Reader reader = new SdpCodec.Reader(data);
        DataElement list = reader.read();
        if (list.getDataType() != DataElement.DATSEQ || list.getSize() % 2 != 0) {
            throw new IOException("not an attribute list");
        }
        for (Enumeration e = (Enumeration) list.getValue(); e.hasMoreElements();) {
            DataElement id = (DataElement) e.nextElement();
            DataElement value = (DataElement) e.nextElement();
            if (id.getDataType() != DataElement.U_INT_2) {
                throw new IOException("not an attribute id");
            }
            attributes.put(new Integer((int) id.getLong()), value);
        }
    }

    private static void sort(int[] values) {
        for (int i = 1; i < values.length; i++) {
            int v = values[i], j = i - 1;
            for (; j >= 0 && values[j] > v; j--) {
                values[j + 1] = values[j];
            }
            values[j + 1] = v;
        }
    }

    public abstract RemoteDevice getHostDevice();
}
