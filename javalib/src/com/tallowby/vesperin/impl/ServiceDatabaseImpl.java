package com.tallowby.vesperin.impl;

import javax.bluetooth.DataElement;
import javax.bluetooth.LocalDevice;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.bluetooth.ServiceRegistrationException;
import javax.bluetooth.UUID;

/** The simulator's service discovery database, which holds this handset's service records. */
public final class ServiceDatabaseImpl {
    private static final int REGISTERED = 0x40010;
    private static final int SERVICE_CLASS_BITS = 0xFFE000;

    private ServiceDatabaseImpl() {
    }

    /** The record of a notifier: service class, protocol descriptors, name and handle. */
    public static final class LocalServiceRecordImpl extends ServiceRecordImpl {
        private int svcRecHandle;
        private boolean registered;
        private int deviceServiceClasses;

        LocalServiceRecordImpl(UUID service, String name, int kind, int psmOrChannel) {
            int id = Requests.newId();
            svcRecHandle = Requests.status(id, nativeReqCreateRecord(id), 0);
            put(SERVICE_RECORD_HANDLE, new DataElement(DataElement.U_INT_4, svcRecHandle & 0xFFFFFFFFL));
            DataElement classes = new DataElement(DataElement.DATSEQ);
            classes.addElement(new DataElement(DataElement.UUID, service));
            DataElement l2cap = new DataElement(DataElement.DATSEQ);
            l2cap.addElement(new DataElement(DataElement.UUID, L2CAP));
            DataElement protocols = new DataElement(DataElement.DATSEQ);
            protocols.addElement(l2cap);
            if (kind == OmbrelConstants.RK_JABWT_PROTOCOL_SPP) {
                classes.addElement(new DataElement(DataElement.UUID, new UUID(0x1101)));
                DataElement rfcomm = new DataElement(DataElement.DATSEQ);
                rfcomm.addElement(new DataElement(DataElement.UUID, RFCOMM));
                rfcomm.addElement(new DataElement(DataElement.U_INT_1, psmOrChannel));
                protocols.addElement(rfcomm);
            } else {
                l2cap.addElement(new DataElement(DataElement.U_INT_2, psmOrChannel));
            }
            put(SERVICE_CLASS_ID_LIST, classes);
            put(PROTOCOL_DESCRIPTOR_LIST, protocols);
            if (name != null) {
                put(SERVICE_NAME, new DataElement(DataElement.STRING, name));
            }
        }

        private void put(int id, DataElement value) {
            attributes.put(new Integer(id), value);
        }

        int handle() {
            return svcRecHandle;
        }

        public RemoteDevice getHostDevice() {
            throw new RuntimeException("the record belongs to this device");
        }

        protected String hostAddress() {
            try {
                return LocalDevice.getLocalDevice().getBluetoothAddress();
            } catch (Exception e) {
                return "000000000000";
            }
        }

        public boolean populateRecord(int[] attrIDs) {
            throw new RuntimeException("the record belongs to this device");
        }

        public void setDeviceServiceClasses(int classes) {
            if ((classes & ~SERVICE_CLASS_BITS) != 0) {
                throw new IllegalArgumentException("not service class bits: " + classes);
            }
            deviceServiceClasses = classes;
        }

        int deviceServiceClasses() {
            return deviceServiceClasses;
        }

        public boolean setAttributeValue(int attrID, DataElement attrValue) {
            checkId(attrID);
            if (attrID == SERVICE_RECORD_HANDLE) {
                throw new IllegalArgumentException("the record handle cannot be set");
            }
            if (attrValue == null) {
                return attributes.remove(new Integer(attrID)) != null;
            }
            put(attrID, attrValue);
            return true;
        }

        private static native int nativeReqCreateRecord(int callerId);
    }

    static LocalServiceRecordImpl newRecord(UUID service, String name, int kind, int psmOrChannel) {
        return new LocalServiceRecordImpl(service, name, kind, psmOrChannel);
    }

    static void register(LocalServiceRecordImpl record) throws ServiceRegistrationException {
        byte[] bytes = record.serialize();
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqRegisterRecord(id, bytes));
        nativeUnlockRecord(bytes);
        if (event == null || event[1] != REGISTERED || event[Requests.STATUS] != 0) {
            throw new ServiceRegistrationException("the service record cannot be registered");
        }
        record.registered = true;
    }

    /** Sends a changed notifier record to the database. */
    public static void update(ServiceRecord record) throws ServiceRegistrationException {
        if (!(record instanceof LocalServiceRecordImpl)) {
            throw new IllegalArgumentException("not a record of this device's notifiers");
        }
        LocalServiceRecordImpl local = (LocalServiceRecordImpl) record;
        if (!local.registered) {
            throw new IllegalArgumentException("the record's notifier is closed");
        }
        byte[] bytes = local.serialize();
        int id = Requests.newId();
        int[] event = Requests.completion(id, nativeReqUpdateRecord(id, local.handle(), bytes));
        nativeUnlockRecord(bytes);
        if (event == null || event[Requests.STATUS] != 0) {
            throw new ServiceRegistrationException("the service record cannot be updated");
        }
    }

    static void remove(LocalServiceRecordImpl record) {
        if (!record.registered) {
            return;
        }
        record.registered = false;
        int id = Requests.newId();
        Requests.completion(id, nativeReqRemoveRecord(id, record.handle()));
    }

    private static native int nativeReqRegisterRecord(int callerId, byte[] record);

    private static native int nativeReqUpdateRecord(int callerId, int handle, byte[] record);

    private static native int nativeReqRemoveRecord(int callerId, int handle);

    private static native void nativeUnlockRecord(byte[] record);
}
