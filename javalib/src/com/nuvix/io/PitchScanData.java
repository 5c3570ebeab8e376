package com.nuvix.io;

/** Where a pitch scan of the microphone writes: pitch and voice data, whole 32-bit words. */
public class PitchScanData {
    private final byte[] _pitchData;
    private final byte[] _voiceData;

    static {
        initializeFieldIndex();
    }

    public PitchScanData(int pitchWords, int voiceWords) {
        if (pitchWords < 1 || voiceWords < 1) {
            throw new IllegalArgumentException();
        }
        _pitchData = new byte[4 * pitchWords];
        _voiceData = new byte[4 * voiceWords];
    }

    public byte[] getPitchData() {
        return _pitchData;
    }

    public byte[] getVoiceData() {
        return _voiceData;
    }

    /** The number of samples the running scan has written so far. */
    public static int getCurrentIndex() {
        return nativeGetCurrentIndex();
    }

    /** Pitch sample i; 0 outside the data. */
    public int getPitch(int i) {
        return nativeGetPitchData(i);
    }

    /** Voice level sample i; 0 outside the data. */
    public int getVoice(int i) {
        return nativeGetVoiceData(i);
    }

    private static native void initializeFieldIndex();

    private static native int nativeGetCurrentIndex();

    private native int nativeGetVoiceData(int i);

    private native int nativeGetPitchData(int i);
}
