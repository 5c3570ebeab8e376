package com.tallowby.vesperin.impl;

import java.io.IOException;
import java.util.Vector;

import javax.bluetooth.BluetoothStateException;
import javax.bluetooth.DeviceClass;
import javax.bluetooth.DiscoveryListener;
import javax.bluetooth.RemoteDevice;
import javax.bluetooth.ServiceRecord;
import javax.bluetooth.UUID;

import com.ombrel.micro.event.ApplicationFailure;
import jp.co.dovra.cldc.jabwt.AsyncMethodHelper;

/**
 * Inquiry and service search of the DiscoveryAgent. Each runs as one request whose
 * events (devices found, records found, the completion) arrive under its caller id; a
 * thread of its own hands them to the listener, so the caller never waits.
 */
public final class DiscoveryAgentImpl {
    private static final int DEVICE_FOUND = 0x60020;
    private static final int INQUIRY_COMPLETED = 0x30021;
    private static final int RECORD_FOUND = 0x50030;
    private static final int SEARCH_COMPLETED = 0x30031;
    private static final int DEFAULT_ATTRIBUTES[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0004};

    private final Vector cached = new Vector();
    private DiscoveryListener inquiryListener;
    private int searchTransaction;
    private int nextTransaction = 1;

    /** Starts an inquiry; false when one of this agent's inquiries is running. */
    public boolean startInquiry(int accessCode, final DiscoveryListener listener) throws BluetoothStateException {
        synchronized (this) {
            if (inquiryListener != null) {
                throw new BluetoothStateException("an inquiry is running");
            }
            inquiryListener = listener;
        }
        final int id = Requests.newId();
        if (nativeReqStartInquiry(id, accessCode) != 0) {
            synchronized (this) {
                inquiryListener = null;
            }
            throw new BluetoothStateException("the inquiry could not be started");
        }
        new Thread() {
            public void run() {
                runInquiry(id, listener);
            }
        }.start();
        return true;
    }

    private void runInquiry(int id, DiscoveryListener listener) {
        AsyncMethodHelper helper = AsyncMethodHelper.getInstance();
        for (;;) {
            int[] event = helper.waitFor(id);
            if (event[1] == DEVICE_FOUND) {
                RemoteDevice device = new RemoteDeviceImpl(
                        BluetoothAddress.toText(AsyncMethodHelper.getParamByteArray(event, 4, 6)));
                remember(device);
                try {
                    listener.deviceDiscovered(device, new DeviceClass(event[3] & 0xFFFFFF));
                } catch (Throwable e) {
                    listenerFailed(e);
                }
                continue;
            }
            int status = event[Requests.STATUS];
            synchronized (this) {
                inquiryListener = null;
            }
            try {
                listener.inquiryCompleted(status >= 0 ? DiscoveryListener.INQUIRY_COMPLETED
                        : status == OmbrelConstants.RK_JABWT_WRN_TERMINATED ? DiscoveryListener.INQUIRY_TERMINATED
                        : DiscoveryListener.INQUIRY_ERROR);
            } catch (Throwable e) {
                listenerFailed(e);
            }
            return;
        }
    }

    private synchronized void remember(RemoteDevice device) {
        if (!cached.contains(device)) {
            cached.addElement(device);
        }
    }

    public boolean cancelInquiry(DiscoveryListener listener) {
        synchronized (this) {
            if (inquiryListener != listener) {
                return false;
            }
        }
        nativeReqCancelInquiry(0);
        return true;
    }

    public synchronized RemoteDevice[] cachedDevices() {
        if (cached.isEmpty()) {
            return null;
        }
        RemoteDevice[] devices = new RemoteDevice[cached.size()];
        cached.copyInto(devices);
        return devices;
    }

    public RemoteDevice[] preknownDevices() {
        return DeviceManagerImpl.preknownDevices();
    }

    /** Starts a search: its transaction id. */
    public int searchServices(int[] attrSet, UUID[] uuidSet, final RemoteDevice device,
            final DiscoveryListener listener) throws BluetoothStateException {
        final int transaction;
        synchronized (this) {
            if (searchTransaction != 0) {
                throw new BluetoothStateException("a service search is running");
            }
            transaction = nextTransaction;
            nextTransaction = nextTransaction == Integer.MAX_VALUE ? 1 : nextTransaction + 1;
            searchTransaction = transaction;
        }
        short[] ids = attributeIds(attrSet);
        byte[] uuids = new byte[16 * uuidSet.length];
        for (int i = 0; i < uuidSet.length; i++) {
            System.arraycopy(BluetoothAddress.uuidBytes(uuidSet[i]), 0, uuids, 16 * i, 16);
        }
        final int id = Requests.newId();
        if (nativeReqSearchServices(id, BluetoothAddress.toBytes(device.getBluetoothAddress()), ids, uuids) != 0) {
            endSearch();
            throw new BluetoothStateException("the service search could not be started");
        }
        new Thread() {
            public void run() {
                runSearch(id, transaction, device, listener);
            }
        }.start();
        return transaction;
    }

    /** The default attributes and the asked ones, each once. */
    private static short[] attributeIds(int[] attrSet) {
        Vector ids = new Vector();
        for (int i = 0; i < DEFAULT_ATTRIBUTES.length; i++) {
            ids.addElement(new Integer(DEFAULT_ATTRIBUTES[i]));
        }
        for (int i = 0; attrSet != null && i < attrSet.length; i++) {
            Integer id = new Integer(attrSet[i]);
            if (!ids.contains(id)) {
                ids.addElement(id);
            }
        }
        short[] result = new short[ids.size()];
        for (int i = 0; i < result.length; i++) {
            result[i] = (short) ((Integer) ids.elementAt(i)).intValue();
        }
        return result;
    }

    private synchronized void endSearch() {
        searchTransaction = 0;
    }

    private void runSearch(int id, int transaction, RemoteDevice device, DiscoveryListener listener) {
        AsyncMethodHelper helper = AsyncMethodHelper.getInstance();
        for (;;) {
            int[] event = helper.waitFor(id);
            if (event[1] == RECORD_FOUND) {
                ServiceRecord record = readRecord(device, event);
                if (record != null) {
                    try {
                        listener.servicesDiscovered(transaction, new ServiceRecord[] {record});
                    } catch (Throwable e) {
                        listenerFailed(e);
                    }
                }
                continue;
            }
            int status = event[Requests.STATUS];
            endSearch();
            int code = DiscoveryListener.SERVICE_SEARCH_ERROR;
            if (event[1] == SEARCH_COMPLETED) {
                if (status > 0) {
                    code = DiscoveryListener.SERVICE_SEARCH_COMPLETED;
                } else if (status == OmbrelConstants.RK_JABWT_WRN_NO_RECORDS) {
                    code = DiscoveryListener.SERVICE_SEARCH_NO_RECORDS;
                } else if (status == OmbrelConstants.RK_JABWT_WRN_TERMINATED) {
                    code = DiscoveryListener.SERVICE_SEARCH_TERMINATED;
                } else if (status == OmbrelConstants.RK_JABWT_WRN_UNREACHABLE_DEVICE) {
                    code = DiscoveryListener.SERVICE_SEARCH_DEVICE_NOT_REACHABLE;
                }
            }
            try {
                listener.serviceSearchCompleted(transaction, code);
            } catch (Throwable e) {
                listenerFailed(e);
            }
            return;
        }
    }

    /**
     * A listener's failure is the application's: it is reported, and the inquiry or search
     * goes on to its end, so that the agent is free for the next one.
     */
    private static void listenerFailed(Throwable failure) {
        ApplicationFailure.report("Uncaught exception in a discovery listener", failure);
    }

    /** A found record's attributes, or null when its data does not read. */
    private static ServiceRecord readRecord(RemoteDevice device, int[] event) {
        try {
            return new RemoteServiceRecordImpl(device, nativeGetRecord(event[3], event[4]));
        } catch (IOException e) {
            return null;
        } catch (RuntimeException e) {
            return null;
        }
    }

    public boolean cancelServiceSearch(int transID) {
        synchronized (this) {
            if (transID == 0 || searchTransaction != transID) {
                return false;
            }
        }
        nativeReqCancelServiceSearch(0);
        return true;
    }

    /** The first service with the UUID on the devices a general inquiry finds, or null. */
    public String selectService(UUID uuid, int security, boolean master) throws BluetoothStateException {
        Collector collector = new Collector();
        startInquiry(OmbrelConstants.RK_JABWT_GIAC, collector);
        collector.waitUntilDone();
        for (int i = 0; i < collector.devices.size(); i++) {
            Collector search = new Collector();
            searchServices(null, new UUID[] {uuid}, (RemoteDevice) collector.devices.elementAt(i), search);
            search.waitUntilDone();
            for (int j = 0; j < search.records.size(); j++) {
                String url = ((ServiceRecord) search.records.elementAt(j)).getConnectionURL(security, master);
                if (url != null) {
                    return url;
                }
            }
        }
        return null;
    }

    /** Gathers what an inquiry or a search finds, for selectService. */
    private static final class Collector implements DiscoveryListener {
        final Vector devices = new Vector();
        final Vector records = new Vector();
        private boolean done;

        public void deviceDiscovered(RemoteDevice btDevice, DeviceClass cod) {
            devices.addElement(btDevice);
        }

        public void servicesDiscovered(int transID, ServiceRecord[] servRecord) {
            for (int i = 0; i < servRecord.length; i++) {
                records.addElement(servRecord[i]);
            }
        }

        public synchronized void serviceSearchCompleted(int transID, int respCode) {
            done = true;
            notifyAll();
        }

        public synchronized void inquiryCompleted(int discType) {
            done = true;
            notifyAll();
        }

        synchronized void waitUntilDone() {
            while (!done) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    // the inquiry or search always completes
                }
            }
        }
    }

    private static native int nativeReqStartInquiry(int callerId, int accessCode);

    private static native int nativeReqCancelInquiry(int id);

    private static native int nativeReqSearchServices(int callerId, byte[] address, short[] attrSet, byte[] uuidSet);

    private static native int nativeReqCancelServiceSearch(int id);

    static native byte[] nativeGetRecord(int record, int length);
}
