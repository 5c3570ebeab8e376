package com.ombrel.media.core;

import javax.microedition.media.MediaException;
import javax.microedition.media.control.MIDIControl;

/**
 * A real-time MIDI device: while open, the messages sent through this control sound at
 * once on a synthesiser of its own. destroy() frees the device; one the application
 * dropped without that goes when this object is collected.
 */
public final class RealtimeMIDIControl implements MIDIControl {
    private static final int MEDIA_TYPE = 1;

    private final int handler;
    private final int device;
    private final int functions;
    private final MediaControl control;

    private RealtimeMIDIControl(int handler, int device) {
        this.handler = handler;
        this.device = device;
        this.functions = MediaMIDIController.nativeGetFuncID(handler);
        this.control = new MediaControl(MEDIA_TYPE, device);
    }

    /** A new closed device. */
    public static RealtimeMIDIControl create() throws MediaException {
        int handler = nativeGetControllerID();
        int device = nativeCreate(handler);
        if (device == 0 || device == -1) {
            throw new MediaException("no MIDI device free");
        }
        return new RealtimeMIDIControl(handler, device);
    }

    public boolean open() {
        return nativeOpenDevice(handler, device) == 0;
    }

    public boolean closeDevice() {
        return nativeCloseDevice(handler, device) == 0;
    }

    /** Closes the device and frees it now. */
    public void destroy() {
        closeDevice();
        control.destroy();
    }

    public boolean isBankQuerySupported() {
        return MediaMIDIController.nativeCanQuery(functions, device);
    }

    public int[] getProgram(int channel) throws MediaException {
        throw new MediaException("programs cannot be queried");
    }

    public int getChannelVolume(int channel) {
        checkChannel(channel);
        return MediaMIDIController.nativeGetChVolume(functions, device, channel);
    }

    public void setProgram(int channel, int bank, int program) {
        checkChannel(channel);
        if (bank < -1 || bank > 0x3FFF || program < 0 || program > 127) {
            throw new IllegalArgumentException("bank " + bank + ", program " + program);
        }
        check(MediaMIDIController.nativeSetProgram(functions, device, channel, bank < 0 ? 0 : bank, program));
    }

    public void setChannelVolume(int channel, int volume) {
        checkChannel(channel);
        if (volume < 0 || volume > 127) {
            throw new IllegalArgumentException("volume " + volume);
        }
        check(MediaMIDIController.nativeSetChVolume(functions, device, channel, volume));
    }

    public int[] getBankList(boolean custom) throws MediaException {
        throw new MediaException("banks cannot be queried");
    }

    public int[] getProgramList(int bank) throws MediaException {
        throw new MediaException("programs cannot be queried");
    }

    public String getProgramName(int bank, int prog) throws MediaException {
        throw new MediaException("programs cannot be queried");
    }

    public String getKeyName(int bank, int prog, int key) throws MediaException {
        throw new MediaException("keys cannot be queried");
    }

    public void shortMidiEvent(int type, int data1, int data2) {
        if (type < 0x80 || type > 0xFF || data1 < 0 || data1 > 127 || data2 < 0 || data2 > 127) {
            throw new IllegalArgumentException("MIDI message " + type + " " + data1 + " " + data2);
        }
        check(MediaMIDIController.nativeSendShortEvent(functions, device, type, data1, data2));
    }

    public int longMidiEvent(byte[] data, int offset, int length) {
        if (data == null || offset < 0 || length < 0 || offset > data.length || length > data.length - offset) {
            throw new IllegalArgumentException("bad range");
        }
        return MediaMIDIController.nativeSendLongEvent(functions, device, data, offset, length);
    }

    private static void checkChannel(int channel) {
        if (channel < 0 || channel > 15) {
            throw new IllegalArgumentException("channel " + channel);
        }
    }

    private static void check(int result) {
        if (result < 0) {
            throw new IllegalStateException("the MIDI device is not open");
        }
    }

    public static native int nativeGetControllerID();

    public static native int nativeCreate(int handler);

    public static native int nativeGetIncludedContents(int a, int b);

    public static native int nativeOpenDevice(int handler, int device);

    public static native int nativeCloseDevice(int handler, int device);
}
