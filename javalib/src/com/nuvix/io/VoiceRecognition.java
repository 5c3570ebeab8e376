package com.nuvix.io;

import com.ombrel.micro.thread.NativeThreadJoinner;

/**
 * The handset's voice recognition, one at a time. A started recognition reports to the
 * listener from a thread of its own: LISTENING, then its outcome. The candidates of the
 * last recognition are numbered from 1.
 */
public final class VoiceRecognition {
    public static final int LISTENING = 256;
    public static final int BUSY = 512;
    public static final int STOPPED = 1024;

    private static VoiceRecognitionListener listener;

    private VoiceRecognition() {
    }

    public static void setListener(VoiceRecognitionListener l) {
        listener = l;
    }

    /** The languages the handset recognises (an empty array when it names none). */
    public static String[] getAvailableLanguages() {
        String[] slots = nativeGetAvailableLanguages();
        if (slots == null) {
            return new String[0];
        }
        int n = 0;
        while (n < slots.length && slots[n] != null) {
            n++;
        }
        String[] languages = new String[n];
        System.arraycopy(slots, 0, languages, 0, n);
        return languages;
    }

    /** True when the handset lists the language, which is then the one recognised. */
    public static boolean setLanguage(String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        return nativeSetLanguageString(name) == 1;
    }

    /**
     * Starts recognising one of the dictionary's words (time-outs in ms, 0 to 10000; 1 to
     * 20 candidates): 0 started, else the device's refusal (BUSY, or a negative error).
     */
    public static synchronized int start(VoiceRecognitionDictionary dictionary, int silenceTimeout,
            int voiceTimeout, int candidates) {
        if (dictionary == null) {
            throw new NullPointerException();
        }
        final int handle = NativeThreadJoinner.newHandle();
        int started = nativeRecognize(handle, dictionary.toGrammar(), (short) silenceTimeout,
                (short) voiceTimeout, (short) candidates);
        if (started != 0) {
            NativeThreadJoinner.release(handle);
            return started;
        }
        new Thread() {
            public void run() {
                deliver(handle);
            }
        }.start();
        return 0;
    }

    /** Ends the running recognition; its listener hears STOPPED. */
    public static void stop() {
        nativeStopRecognize();
    }

    /** The word id of candidate n (from 1). */
    public static int getCandidateWord(int n) {
        return nativeGetCandidateWord((short) n);
    }

    public static int getCandidateScore(int n) {
        return nativeGetCandidateScore((short) n);
    }

    private static void deliver(int handle) {
        for (;;) {
            int result;
            try {
                result = NativeThreadJoinner.waitForNext(handle)[0];
            } catch (InterruptedException e) {
                NativeThreadJoinner.release(handle);
                return;
            }
            if (result != LISTENING) {
                NativeThreadJoinner.release(handle);
            }
            VoiceRecognitionListener l = listener;
            if (l != null) {
                l.voiceRecognitionEvent(result);
            }
            if (result != LISTENING) {
                return;
            }
        }
    }

    private static native int nativeRecognize(int handle, String grammar, short silenceTimeout, short voiceTimeout,
            short candidates);

    private static native int nativeGetCandidateWord(short n);

    private static native int nativeGetCandidateScore(short n);

    private static native void nativeStopRecognize();

    private static native String[] nativeGetAvailableLanguages();

    private static native int nativeSetLanguageString(String name);
}
