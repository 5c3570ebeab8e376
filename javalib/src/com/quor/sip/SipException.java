package com.quor.sip;

import java.io.IOException;

/** A SIP operation that failed; the code is the SIP layer's (-20000: no SIP service). */
public class SipException extends IOException {
    public static final int UNAVAILABLE = -20000;

    private final int code;

    public SipException(String message) {
        this(message, UNAVAILABLE);
    }

    public SipException(String message, int code) {
        super(message);
        this.code = code;
    }

    public int getCode() {
        return code;
    }
}
