package com.tallowby.vesperin.impl;

import java.io.IOException;

import javax.bluetooth.DataElement;
import javax.bluetooth.RemoteDevice;

/** A service record found on a remote device; more attributes can be asked for. */
public class RemoteServiceRecordImpl extends ServiceRecordImpl {
    private static final int ATTRIBUTES_RETRIEVED = 0x50032;

    private final RemoteDevice device;

    RemoteServiceRecordImpl(RemoteDevice device, byte[] data) throws IOException {
        this.device = device;
        readAttributes(data);
    }

    public RemoteDevice getHostDevice() {
        return device;
    }

    protected String hostAddress() {
        return device.getBluetoothAddress();
    }

    private int handle() {
        DataElement handle = (DataElement) attributes.get(new Integer(SERVICE_RECORD_HANDLE));
        return handle == null ? 0 : (int) handle.getLong();
    }

    public boolean populateRecord(int[] attrIDs) throws IOException {
        if (attrIDs == null) {
            throw new NullPointerException("attrIDs");
        }
        if (attrIDs.length == 0) {
            throw new IllegalArgumentException("attrIDs is empty");
        }
        short[] ids = new short[attrIDs.length];
        for (int i = 0; i < attrIDs.length; i++) {
            checkId(attrIDs[i]);
            ids[i] = (short) attrIDs[i];
        }
        int id = Requests.newId();
        byte[] address = BluetoothAddress.toBytes(device.getBluetoothAddress());
        int[] event = Requests.completion(id, nativeReqRetrieveAttributes(id, address, handle(), ids));
        if (event == null || event[1] != ATTRIBUTES_RETRIEVED || event[Requests.STATUS] < 0) {
            throw new IOException("the attributes cannot be had");
        }
        int before = attributes.size();
        readAttributes(DiscoveryAgentImpl.nativeGetRecord(event[3], event[4]));
        return attributes.size() > before || event[4] > 0;
    }

    public void setDeviceServiceClasses(int classes) {
        throw new RuntimeException("the record belongs to a remote device");
    }

    public boolean setAttributeValue(int attrID, DataElement attrValue) {
        throw new RuntimeException("the record belongs to a remote device");
    }

    private static native int nativeReqRetrieveAttributes(int callerId, byte[] address, int handle, short[] attrIds);
}
