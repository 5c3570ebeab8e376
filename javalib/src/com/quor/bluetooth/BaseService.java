package com.quor.bluetooth;

import java.io.IOException;

import javax.bluetooth.L2CAPConnectionNotifier;
import javax.bluetooth.LocalDevice;
import javax.bluetooth.ServiceRecord;
import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.StreamConnectionNotifier;

/**
 * A service this handset offers: the notifier of a server URL ("btspp://localhost:UUID;..."
 * or "btl2cap://localhost:UUID;..."), whose record is in the service database while the
 * service is open. Applications reach btspp: and btl2cap: only through this class and
 * RemoteService.
 */
public class BaseService {
    private final Connection notifier;

    public BaseService(String url) throws IOException {
        notifier = Connector.open(url);
        if (!(notifier instanceof StreamConnectionNotifier) && !(notifier instanceof L2CAPConnectionNotifier)) {
            notifier.close();
            throw new IllegalArgumentException("not a server URL: " + url);
        }
    }

    public ServiceRecord getRecord() throws IOException {
        return LocalDevice.getLocalDevice().getRecord(notifier);
    }

    /** Waits for the next client: its session. */
    public SessionEvent accept() throws IOException {
        if (notifier instanceof L2CAPConnectionNotifier) {
            return new SessionEvent(((L2CAPConnectionNotifier) notifier).acceptAndOpen());
        }
        return new SessionEvent(((StreamConnectionNotifier) notifier).acceptAndOpen());
    }

    /** Withdraws the service; an accept waiting ends with an InterruptedIOException. */
    public void close() throws IOException {
        notifier.close();
    }
}
