package com.ombrel.media;

import com.ombrel.media.core.MediaControl;
import java.util.Vector;

/**
 * The platform's takes of the sound device for a call (resource event 5, given back: 6),
 * by resource code: the whole device, the phrase, audio and voice-script players, or the
 * sequencer's players (SMAF, MIDI, SP-MIDI, WAV, tone sequences) with the single tones.
 * The takes are counted per code, since a call and a voice recognition may overlap.
 */
final class SoundDevice {
    private static final int DEVICE_ALL = -1;
    private static final int DEVICE_PHRASES = -2;
    private static final int DEVICE_SEQUENCER = -3;
    // How often each resource code (-1 at index 0 to -3 at index 2) is taken now.
    private static final int[] takenDevices = new int[3];

    private SoundDevice() {
    }

    /**
     * The platform took the sound device (or gave it back): the players it covers pause (or
     * play on), then the platform hears the answer and goes on with its event.
     */
    static void handOver(int resource, boolean taken, Vector players) {
        if (resource >= DEVICE_SEQUENCER && resource <= DEVICE_ALL) {
            synchronized (takenDevices) {
                int index = -resource - 1;
                if (taken) {
                    takenDevices[index]++;
                } else if (takenDevices[index] > 0) {
                    takenDevices[index]--;
                }
            }
            for (int i = 0; i < players.size(); i++) {
                ((HandlerPlayer) players.elementAt(i)).followSoundDevice();
            }
        }
        if (taken) {
            MediaControl.nativeNotifyDeviceRelased(resource);
        } else {
            MediaControl.nativeNotifyDeviceAcquired(resource);
        }
        MediaControl.nativeNotifyBlockingComplete(taken);
    }

    /** Whether media of this id play on the sequencer (SMAF, MIDI, tone sequences, SP-MIDI, WAV). */
    static boolean onSequencer(int id) {
        return id == 0x80 || id == 0x90 || id == 0x91 || id == 0x92 || id == 0x98;
    }

    /** Whether the platform holds a part of the sound device that media of this id play on. */
    static boolean taken(int id) {
        boolean phrase = id == 0x81 || id == 0x82 || id == 0x83;
        boolean sequencer = onSequencer(id);
        synchronized (takenDevices) {
            return held(DEVICE_ALL) && (phrase || sequencer) || held(DEVICE_PHRASES) && phrase
                    || held(DEVICE_SEQUENCER) && sequencer;
        }
    }

    private static boolean held(int resource) {
        return takenDevices[-resource - 1] > 0;
    }
}
