package com.ombrel.media.core;

/**
 * What a player's events tell beyond their code, from its handler's event functions: a
 * user event n found in the content comes as event USER_EVENT + n, with the name of its
 * type and a parameter (an int when the parameter type is PARAMETER_INT).
 */
public final class MediaEventController {
    public static final int USER_EVENT = 0x10000;
    public static final int LAST_USER_EVENT = USER_EVENT + 15;
    public static final int PARAMETER_INT = 1;

    private MediaEventController() {
    }

    /** The handler's event functions, 0 when it has none. */
    public static native int nativeGetFuncID(int handler);

    public static native String nativeGetErrorCause(int functions, int player, int event);

    public static native String nativeGetUserType(int functions, int player, int event);

    public static native int nativeGetUserParamType(int functions, int player, int event);

    public static native int nativeGetUserParamInt(int functions, int player, int event);

    public static native String nativeGetUserParamString(int functions, int player, int event);
}
