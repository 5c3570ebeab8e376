package com.ombrel.media.core;

/** The MIDI functions of a handler: channel messages and system exclusive data. */
public final class MediaMIDIController {
    private MediaMIDIController() {
    }

    public static native int nativeGetFuncID(int handler);

    public static native boolean nativeCanQuery(int functions, int player);

    public static native int nativeGetChVolume(int functions, int player, int channel);

    public static native int nativeSetChVolume(int functions, int player, int channel, int volume);

    public static native int nativeGetProgram(int functions, int player, int channel, int[] out);

    public static native int nativeSetProgram(int functions, int player, int channel, int bank, int program);

    public static native int nativeSendShortEvent(int functions, int player, int a, int b, int c);

    public static native int nativeSendLongEvent(int functions, int player, byte[] data, int offset, int length);

    public static native int[] nativeGetBankList(int functions, int player, boolean custom);

    public static native int[] nativeGetProgramList(int functions, int player, int bank);

    public static native String nativeGetProgramName(int functions, int player, int bank, int program);

    public static native String nativeGetKeyName(int functions, int player, int bank, int program, int key);
}
