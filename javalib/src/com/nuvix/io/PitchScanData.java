package com.nuvix.io;

/** Where a pitch scan of the microphone writes: pitch and voice data, whole 32-bit words. */
public class PitchScanData {
    private final byte[] _pitchData;
    private final byte[] _voiceData;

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
}
