package com.nuvix.io;

/** Hears a recognition: LISTENING once it listens, then its outcome. */
public interface VoiceRecognitionListener {
    /**
     * The result: VoiceRecognition.LISTENING; the number of candidates recognised;
     * BUSY, STOPPED, or a negative error (-11 silence time-out, -12 voice time-out).
     */
    void voiceRecognitionEvent(int result);
}
