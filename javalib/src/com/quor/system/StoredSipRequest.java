package com.quor.system;

import com.quor.sip.PushInfo;

/** A stored SIP push request: who sent it and what it says. */
public interface StoredSipRequest extends StoredRequest {
    String getNickname();

    PushInfo getPushInfo();

    String getContentType();

    byte[] getAppData();
}
