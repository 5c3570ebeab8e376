package com.ombrel.quorsip;

import com.quor.sip.PushInfo;
import com.quor.system.StoredSipRequest;

/** A stored SIP request; its fields are filled by the natives. */
public class StoredSipRequestImpl implements StoredSipRequest {
    private String nickname_;
    private String contentType_;
    private byte[] appData_;
    private PushInfo pushInfo_;
    private long receivedTime_;

    public String getNickname() {
        return nickname_;
    }

    public String getContentType() {
        return contentType_;
    }

    public byte[] getAppData() {
        return appData_;
    }

    public PushInfo getPushInfo() {
        return pushInfo_;
    }

    public long getReceivedTime() {
        return receivedTime_;
    }
}
