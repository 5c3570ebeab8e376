package com.ombrel.wireless.messaging;

import javax.wireless.messaging.TextMessage;

class TextMessageImpl extends MessageBase implements TextMessage {
    private String text;

    TextMessageImpl(String address) {
        super(address);
    }

    public String getPayloadText() {
        return text;
    }

    public void setPayloadText(String data) {
        text = data;
    }
}
