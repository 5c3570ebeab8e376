package com.quor.sip;

/** The push information of a SIP message: the application it is for and what it says. */
public class PushInfo {
    private String appName_;
    private String vendor_;
    private String version_;
    private String message_;
    private String infoURL_;

    public String getAppName() {
        return appName_;
    }

    public String getVendor() {
        return vendor_;
    }

    public String getVersion() {
        return version_;
    }

    public String getMessage() {
        return message_;
    }

    public String getInfoURL() {
        return infoURL_;
    }
}
