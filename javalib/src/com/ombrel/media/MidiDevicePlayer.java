package com.ombrel.media;

import com.ombrel.media.core.RealtimeMIDIControl;
import javax.microedition.media.Control;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

/** The player of "device://midi": a real-time MIDI device, open from prefetch to deallocate. */
public final class MidiDevicePlayer extends PlayerBase {
    private RealtimeMIDIControl device;
    private long startedAt;

    public synchronized void realize() throws MediaException {
        checkOpen();
        if (state == UNREALIZED) {
            device = RealtimeMIDIControl.create();
            state = REALIZED;
        }
    }

    public synchronized void prefetch() throws MediaException {
        realize();
        if (state == REALIZED) {
            if (!device.open()) {
                throw new MediaException("the sound device is busy");
            }
            state = PREFETCHED;
        }
    }

    public synchronized void start() throws MediaException {
        prefetch();
        if (state == PREFETCHED) {
            state = STARTED;
            startedAt = System.currentTimeMillis();
            post(PlayerListener.STARTED, new Long(0));
        }
    }

    public synchronized void stop() {
        checkOpen();
        if (state == STARTED) {
            state = PREFETCHED;
            post(PlayerListener.STOPPED, new Long(getMediaTime()));
        }
    }

    public synchronized void deallocate() {
        checkOpen();
        stop();
        if (state == PREFETCHED) {
            device.closeDevice();
            state = REALIZED;
        }
    }

    public synchronized void close() {
        if (state == CLOSED) {
            return;
        }
        if (state != UNREALIZED) {
            deallocate();
            device.destroy();
        }
        device = null;
        state = CLOSED;
        post(PlayerListener.CLOSED, null);
    }

    public long setMediaTime(long now) throws MediaException {
        throw new MediaException("a MIDI device has no media time to set");
    }

    public synchronized long getMediaTime() {
        checkOpen();
        return state == STARTED ? (System.currentTimeMillis() - startedAt) * 1000 : 0;
    }

    public long getDuration() {
        checkOpen();
        return TIME_UNKNOWN;
    }

    public String getContentType() {
        checkRealized();
        return "audio/midi";
    }

    public void setLoopCount(int count) {
        checkOpen();
        if (count == 0 || count < -1) {
            throw new IllegalArgumentException("loop count " + count);
        }
    }

    public Control[] getControls() {
        checkRealized();
        return new Control[] {device};
    }

    public Control getControl(String name) {
        checkRealized();
        if (name == null) {
            throw new IllegalArgumentException("control type is null");
        }
        return name.equals("MIDIControl") || name.equals("javax.microedition.media.control.MIDIControl") ? device : null;
    }
}
