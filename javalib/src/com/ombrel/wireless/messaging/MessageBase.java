package com.ombrel.wireless.messaging;

import java.util.Date;

import javax.wireless.messaging.Message;

/** What text and binary messages share: the address and, once received, the time stamp. */
abstract class MessageBase implements Message {
    private String address;
    private Date timestamp;

    MessageBase(String address) {
        this.address = address;
    }

    public String getAddress() {
        return address;
    }

    public void setAddress(String addr) {
        address = addr;
    }

    public Date getTimestamp() {
        return timestamp;
    }

    void setTimestamp(Date date) {
        timestamp = date;
    }
}
