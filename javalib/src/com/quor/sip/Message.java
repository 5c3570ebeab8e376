package com.quor.sip;

/** A SIP message received for the application. */
public interface Message {
    String getNickname();

    PushInfo getPushInfo();

    /** The content type of the application data, or null when there is none. */
    String getContentType();

    byte[] getAppData();
}
