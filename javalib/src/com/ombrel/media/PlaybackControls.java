package com.ombrel.media;

import com.ombrel.media.core.MediaMIDIController;
import com.ombrel.media.core.MediaMetaDataController;
import com.ombrel.media.core.MediaSpeedController;
import javax.microedition.media.MediaException;
import javax.microedition.media.control.MIDIControl;
import javax.microedition.media.control.MetaDataControl;
import javax.microedition.media.control.RateControl;
import javax.microedition.media.control.StopTimeControl;
import javax.microedition.media.control.TempoControl;

/** The playback controls of a sound player over its handler's function tables. */
final class PlaybackControls {
    private PlaybackControls() {
    }

    /**
     * The rate of a player over its handler's speed functions, in thousandths of a percent.
     * For MIDI content it is also the tempo control: rate and tempo multiply into the speed
     * the handler plays at, the tempo relative to the one the content starts with.
     */
    static final class Rate implements TempoControl {
        private static final int NORMAL = 100000;
        private final int functions;
        private final int player;
        private final int baseTempo;
        private int rate = NORMAL;
        private int tempo;

        /** baseTempo: the content's tempo in milli-beats per minute; 0 where it has none. */
        Rate(int functions, int player, int baseTempo) {
            this.functions = functions;
            this.player = player;
            this.baseTempo = baseTempo;
            this.tempo = baseTempo;
        }

        boolean hasTempo() {
            return baseTempo > 0;
        }

        private void apply() {
            long speed = baseTempo > 0 ? (long) rate * tempo / baseTempo : rate;
            int min = getMinRate();
            int max = getMaxRate();
            MediaSpeedController.nativeSetSpeed(functions, player, (int) (speed < min ? min : speed > max ? max : speed));
        }

        public synchronized int setRate(int millirate) {
            int min = getMinRate();
            int max = getMaxRate();
            rate = millirate < min ? min : millirate > max ? max : millirate;
            apply();
            return rate;
        }

        public synchronized int getRate() {
            return rate;
        }

        public int getMaxRate() {
            return MediaSpeedController.nativeGetMaxSpeed(functions, player);
        }

        public int getMinRate() {
            return MediaSpeedController.nativeGetMinSpeed(functions, player);
        }

        /** Tempos that the speed range can play at the normal rate. */
        public synchronized int setTempo(int millitempo) {
            long min = (long) baseTempo * getMinRate() / NORMAL;
            long max = (long) baseTempo * getMaxRate() / NORMAL;
            tempo = (int) (millitempo < min ? min : millitempo > max ? max : millitempo);
            apply();
            return tempo;
        }

        public synchronized int getTempo() {
            return tempo;
        }
    }

    /**
     * The first tempo of a Standard MIDI File in milli-beats per minute: the tempo event at
     * the start of its first track, else the files' default of 120 beats per minute; 0 for
     * bytes that are no MIDI file.
     */
    static int midiTempo(byte[] data) {
        if (data == null || data.length < 22 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd') {
            return 0;
        }
        int at = 8 + be(data, 4, 4);
        if (at < 14 || at > data.length - 8 || data[at] != 'M' || data[at + 1] != 'T' || data[at + 2] != 'r'
                || data[at + 3] != 'k') {
            return 120000;
        }
        int end = at + 8 + be(data, at + 4, 4);
        if (end < at + 8 || end > data.length) {
            end = data.length;
        }
        at += 8;
        // Meta events at tick 0 only: the first one that is not at delta 0 ends the search.
        while (at + 3 < end && data[at] == 0 && (data[at + 1] & 0xFF) == 0xFF) {
            int type = data[at + 2] & 0xFF;
            int length = data[at + 3] & 0xFF;
            if (length > 0x7F) {
                break;
            }
            if (type == 0x51 && length == 3 && at + 7 <= end) {
                int micros = be(data, at + 4, 3);
                return micros > 0 ? (int) (60000000000L / micros) : 120000;
            }
            at += 4 + length;
        }
        return 120000;
    }

    private static int be(byte[] data, int at, int bytes) {
        int value = 0;
        for (int i = 0; i < bytes; i++) {
            value = value << 8 | (data[at + i] & 0xFF);
        }
        return value;
    }

    /** The content information of a player, read from the content it holds. */
    static final class MetaData implements MetaDataControl {
        private final int functions;
        private final int player;

        MetaData(int functions, int player) {
            this.functions = functions;
            this.player = player;
        }

        public String[] getKeys() {
            int count = MediaMetaDataController.nativeGetCount(functions, player);
            String[] keys = new String[count < 0 ? 0 : count];
            for (int i = 0; i < keys.length; i++) {
                keys[i] = MediaMetaDataController.nativeGetKey(functions, player, i);
            }
            return keys;
        }

        public String getKeyValue(String key) {
            if (key == null) {
                throw new IllegalArgumentException("key is null");
            }
            int count = MediaMetaDataController.nativeGetCount(functions, player);
            for (int i = 0; i < count; i++) {
                if (key.equals(MediaMetaDataController.nativeGetKey(functions, player, i))) {
                    return MediaMetaDataController.nativeGetValue(functions, player, i);
                }
            }
            throw new IllegalArgumentException("no key " + key);
        }
    }

    /** MIDI messages to a player's synthesiser, sounding next to its content. */
    static final class Midi implements MIDIControl {
        private final HandlerPlayer owner;
        private final int functions;
        private final int player;

        Midi(HandlerPlayer owner, int functions, int player) {
            this.owner = owner;
            this.functions = functions;
            this.player = player;
        }

        private void checkPrefetched() {
            if (!owner.isPrefetched()) {
                throw new IllegalStateException("player not prefetched");
            }
        }

        private static void checkChannel(int channel) {
            if (channel < 0 || channel > 15) {
                throw new IllegalArgumentException("channel " + channel);
            }
        }

        public boolean isBankQuerySupported() {
            return MediaMIDIController.nativeCanQuery(functions, player);
        }

        public int[] getProgram(int channel) throws MediaException {
            checkChannel(channel);
            checkPrefetched();
            int[] out = new int[2];
            if (MediaMIDIController.nativeGetProgram(functions, player, channel, out) != 0) {
                throw new MediaException("programs cannot be queried");
            }
            return out;
        }

        public int getChannelVolume(int channel) {
            checkChannel(channel);
            checkPrefetched();
            return MediaMIDIController.nativeGetChVolume(functions, player, channel);
        }

        public void setProgram(int channel, int bank, int program) {
            checkChannel(channel);
            if (bank < -1 || bank > 0x3FFF || program < 0 || program > 127) {
                throw new IllegalArgumentException("bank " + bank + ", program " + program);
            }
            checkPrefetched();
            MediaMIDIController.nativeSetProgram(functions, player, channel, bank < 0 ? 0 : bank, program);
        }

        public void setChannelVolume(int channel, int volume) {
            checkChannel(channel);
            if (volume < 0 || volume > 127) {
                throw new IllegalArgumentException("volume " + volume);
            }
            checkPrefetched();
            MediaMIDIController.nativeSetChVolume(functions, player, channel, volume);
        }

        public int[] getBankList(boolean custom) throws MediaException {
            checkPrefetched();
            int[] banks = MediaMIDIController.nativeGetBankList(functions, player, custom);
            if (banks == null) {
                throw new MediaException("banks cannot be queried");
            }
            return banks;
        }

        public int[] getProgramList(int bank) throws MediaException {
            checkPrefetched();
            int[] programs = MediaMIDIController.nativeGetProgramList(functions, player, bank);
            if (programs == null) {
                throw new MediaException("programs cannot be queried");
            }
            return programs;
        }

        public String getProgramName(int bank, int prog) throws MediaException {
            checkPrefetched();
            String name = MediaMIDIController.nativeGetProgramName(functions, player, bank, prog);
            if (name == null) {
                throw new MediaException("programs cannot be queried");
            }
            return name;
        }

        public String getKeyName(int bank, int prog, int key) throws MediaException {
            checkPrefetched();
            return MediaMIDIController.nativeGetKeyName(functions, player, bank, prog, key);
        }

        public void shortMidiEvent(int type, int data1, int data2) {
            if (type < 0x80 || type > 0xFF || type == 0xF0 || type == 0xF7 || data1 < 0 || data1 > 127 || data2 < 0
                    || data2 > 127) {
                throw new IllegalArgumentException("MIDI message " + type + " " + data1 + " " + data2);
            }
            checkPrefetched();
            MediaMIDIController.nativeSendShortEvent(functions, player, type, data1, data2);
        }

        public int longMidiEvent(byte[] data, int offset, int length) {
            if (data == null || offset < 0 || length < 0 || offset > data.length || length > data.length - offset) {
                throw new IllegalArgumentException("bad range");
            }
            checkPrefetched();
            return MediaMIDIController.nativeSendLongEvent(functions, player, data, offset, length);
        }
    }

    /**
     * The stop time of a player: a watcher thread follows the media time while the player
     * plays and stops it there, with a STOPPED_AT_TIME event; the stop time is then reset.
     */
    static final class StopTime implements StopTimeControl, Runnable {
        private static final long LONGEST_WAIT_MS = 20;
        private final HandlerPlayer owner;
        private long stopTime = RESET;
        private Thread watcher;

        StopTime(HandlerPlayer owner) {
            this.owner = owner;
        }

        public synchronized void setStopTime(long stopTime) {
            if (owner.isStarted() && this.stopTime != RESET && stopTime != RESET) {
                throw new IllegalStateException("stop time already set");
            }
            this.stopTime = stopTime;
            notifyAll();
            if (owner.isStarted()) {
                watch();
            }
        }

        public synchronized long getStopTime() {
            return stopTime;
        }

        /** The player started: watch its time when a stop time is set. */
        synchronized void watch() {
            if (stopTime != RESET && watcher == null) {
                watcher = new Thread(this);
                watcher.start();
            }
        }

        public void run() {
            try {
                while (true) {
                    long until;
                    synchronized (this) {
                        until = stopTime;
                        if (until == RESET || !owner.isStarted()) {
                            watcher = null;
                            return;
                        }
                    }
                    long now = owner.getMediaTime();
                    if (now >= until && owner.stopAtTime(until)) {
                        synchronized (this) {
                            if (stopTime == until) {
                                stopTime = RESET;
                            }
                        }
                        continue;
                    }
                    long waitMs = (until - now) / 1000 / 2;
                    synchronized (this) {
                        wait(waitMs < 1 ? 1 : waitMs > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : waitMs);
                    }
                }
            } catch (InterruptedException e) {
                synchronized (this) {
                    watcher = null;
                }
            }
        }
    }
}
