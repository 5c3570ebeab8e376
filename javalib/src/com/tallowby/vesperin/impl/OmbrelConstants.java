package com.tallowby.vesperin.impl;

/** The porting constants of the native Bluetooth stack: flags, events and results. */
public final class OmbrelConstants {
    public static final int RK_JABWT_PROTOCOL_L2CAP = 0;
    public static final int RK_JABWT_PROTOCOL_SPP = 1;

    public static final int RK_JABWT_BIT_AUTHENTICATE = 1;
    public static final int RK_JABWT_BIT_ENCRYPT = 2;
    public static final int RK_JABWT_BIT_MASTER = 4;
    public static final int RK_JABWT_BIT_AUTHORIZE = 8;

    public static final int RK_JABWT_GIAC = 0x9E8B33;
    public static final int RK_JABWT_LIAC = 0x9E8B00;
    public static final int RK_JABWT_IAC_NONE = 0;

    public static final int RK_JABWT_EV_INITIALIZED = 0x0001;
    public static final int RK_JABWT_EV_LOCDEV_SET_IAC = 0x0002;
    public static final int RK_JABWT_EV_LOCDEV_GOT_COD = 0x0003;
    public static final int RK_JABWT_EV_LOCDEV_SET_COD = 0x0004;
    public static final int RK_JABWT_EV_REMDEV_GOT_FRIENDLY_NAME = 0x0040;
    public static final int RK_JABWT_EV_BCC_AUTHORIZATION_COMPLETED = 0x0050;
    public static final int RK_JABWT_EV_BCC_GOT_AUTHORIZED_STAT = 0x0051;
    public static final int RK_JABWT_EV_BCC_GOT_TRUSTED_STAT = 0x0052;
    public static final int RK_JABWT_EV_SOCKET_CLOSED = 0x0070;
    public static final int RK_JABWT_EV_L2CAP_CONNECTED = 0x0080;
    public static final int RK_JABWT_EV_L2CAP_SENT = 0x0081;
    public static final int RK_JABWT_EV_L2CAP_RECEIVED = 0x0082;
    public static final int RK_JABWT_EV_L2CAP_ACCEPTED = 0x0083;
    public static final int RK_JABWT_EV_RFCOMM_CONNECTED = 0x0090;
    public static final int RK_JABWT_EV_RFCOMM_WRITTEN = 0x0091;
    public static final int RK_JABWT_EV_RFCOMM_READ = 0x0092;
    public static final int RK_JABWT_EV_RFCOMM_ACCEPTED = 0x0093;

    public static final int RK_JABWT_ERROR = -1;
    public static final int RK_JABWT_ERR_UNKNOWN_PSM = -3;
    public static final int RK_JABWT_ERR_SECURITY_BLOCK = -4;
    public static final int RK_JABWT_ERR_NO_RESOURCE = -5;
    public static final int RK_JABWT_ERR_TIMEOUT = -6;
    public static final int RK_JABWT_ERR_UNACCEPTABLE_PARAMS = -7;
    public static final int RK_JABWT_WRN_TERMINATED = -258;
    public static final int RK_JABWT_WRN_UNREACHABLE_DEVICE = -260;
    public static final int RK_JABWT_WRN_NO_RECORDS = -261;

    private OmbrelConstants() {
    }
}
