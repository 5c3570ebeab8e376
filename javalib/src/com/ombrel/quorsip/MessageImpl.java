package com.ombrel.quorsip;

import com.quor.sip.Message;
import com.quor.sip.PushInfo;

/** A SIP message taken from the receiver; its fields are filled by nativeGetMessage. */
public class MessageImpl implements Message {
    private String nickname_;
    private String contentType_;
    private byte[] appData_;
    private PushInfo pushInfo_;

    static {
        nativeInitialize();
    }

    /** Takes the receiver's pending message into this object: 0, or -20000. */
    public int take(int handle) {
        return nativeGetMessage(handle);
    }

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

    private static native void nativeInitialize();

    private native int nativeGetMessage(int handle);
}
