package com.nuvix.phonedata;

/** The handset's call records: the last call's time and charge and the totals. */
public final class CallInfo {
    private CallInfo() {
    }

    public static int getLastTime() {
        return nativeGetLastTime();
    }

    public static int getLastCharge() {
        return nativeGetLastCharge();
    }

    public static int getAmountTime() {
        return nativeGetAmountTime();
    }

    public static int getAmountCharge() {
        return nativeGetAmountCharge();
    }

    private static native int nativeGetLastTime();

    private static native int nativeGetLastCharge();

    private static native int nativeGetAmountTime();

    private static native int nativeGetAmountCharge();
}
