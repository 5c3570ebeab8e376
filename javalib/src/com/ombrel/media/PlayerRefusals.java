package com.ombrel.media;

/** What an application hears when a handler player refuses a call: what holds it back, and what to do. */
final class PlayerRefusals {
    static final String DEVICE_TAKEN = "the sound device is taken by the handset";
    // The sequencer's players play eight at once; any number wait prefetched.
    static final String PLAYING_LIMIT = "the sound device plays at most 8 sounds at once"
            + " (stop or close a player that plays, or wait for one to end)";
    // What the MNG player's check answers for an animation whose LOOP chunks would replay
    // more of it than the player lets its decoder replay.
    static final int MNG_LOOPS_BEYOND_BOUND = -2;
    static final String MNG_LOOPS_LIMIT = "the animation's frames, as often as its LOOP chunks replay them,"
            + " come to more than 100000 chunks or 67108864 pixels, or its loops nest deeper than 16:"
            + " more than an MNG player plays";

    private PlayerRefusals() {
    }

    /** When every record of the family's pool is taken. */
    static String poolExhausted(String mimeType) {
        return "no free player for " + mimeType + ": every one is in use (close the players that are done)";
    }

    /**
     * Why the handler refused to load: a capture device serves one loaded player at a time;
     * content that passed its check most often meets a full sound device, or one that holds
     * content of the other kind (sequencer content and SMAF phrases or audio exclude each
     * other).
     */
    static String loadRefusal(boolean captureDevice, boolean camera) {
        if (captureDevice) {
            String device = camera ? "the camera" : "the barcode reader";
            return device + " is in use by another player (deallocate or close that player first)";
        }
        return "the sound device refused the content: it holds at most 64 loaded sounds, and SMAF phrases or"
                + " audio never beside other sounds (deallocate or close the players that are done)";
    }
}
