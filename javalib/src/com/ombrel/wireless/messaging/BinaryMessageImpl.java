package com.ombrel.wireless.messaging;

import javax.wireless.messaging.BinaryMessage;

class BinaryMessageImpl extends MessageBase implements BinaryMessage {
    private byte[] data;

    BinaryMessageImpl(String address) {
        super(address);
    }

    public byte[] getPayloadData() {
        return data;
    }

    public void setPayloadData(byte[] payload) {
        data = payload;
    }
}
