package com.ombrel.media;

import com.ombrel.media.core.RealtimeMIDIControl;
import java.util.Vector;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.TimeBase;

/** The player of "device://midi": a real-time MIDI device, open from prefetch to deallocate. */
public final class MidiDevicePlayer implements Player {
    private final Vector listeners = new Vector();
    private RealtimeMIDIControl device;
    private int state = UNREALIZED;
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
            ListenerThread.post(this, listeners, PlayerListener.STARTED, new Long(0));
        }
    }

    public synchronized void stop() {
        checkOpen();
        if (state == STARTED) {
            state = PREFETCHED;
            ListenerThread.post(this, listeners, PlayerListener.STOPPED, new Long(getMediaTime()));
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
        ListenerThread.post(this, listeners, PlayerListener.CLOSED, null);
    }

    public long setMediaTime(long now) throws MediaException {
        throw new MediaException("a MIDI device has no media time to set");
    }

    public synchronized long getMediaTime() {
        checkOpen();
        return state == STARTED ? (System.currentTimeMillis() - startedAt) * 1000 : 0;
    }

    public int getState() {
        return state;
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

    public void setTimeBase(TimeBase master) throws MediaException {
        checkRealized();
        if (master != null && master != Manager.getSystemTimeBase()) {
            throw new MediaException("time base not supported");
        }
    }

    public TimeBase getTimeBase() {
        checkRealized();
        return Manager.getSystemTimeBase();
    }

    public void addPlayerListener(PlayerListener listener) {
        checkOpen();
        if (listener != null && !listeners.contains(listener)) {
            listeners.addElement(listener);
        }
    }

    public void removePlayerListener(PlayerListener listener) {
        checkOpen();
        listeners.removeElement(listener);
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

    private void checkOpen() {
        if (state == CLOSED) {
            throw new IllegalStateException("player closed");
        }
    }

    private void checkRealized() {
        checkOpen();
        if (state == UNREALIZED) {
            throw new IllegalStateException("player not realized");
        }
    }
}
