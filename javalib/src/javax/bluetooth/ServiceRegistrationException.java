package javax.bluetooth;

import java.io.IOException;

/** A service record could not be added to, changed in or removed from the service database. */
public class ServiceRegistrationException extends IOException {
    public ServiceRegistrationException() {
    }

    public ServiceRegistrationException(String msg) {
        super(msg);
    }
}
