package com.tallowby.vesperin.impl;

import javax.bluetooth.ServiceRecord;

/** A notifier's service record, for LocalDevice.getRecord. */
public interface ServiceNotifier {
    ServiceRecord getRecord();
}
