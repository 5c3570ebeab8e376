package com.nuvix.io;

import com.ombrel.micro.thread.NativeThreadJoinner;
import jp.co.dovra.cldc.nxcl12.micro.event.MicControlEventThread;

/**
 * The karaoke microphone, for applications whose descriptor says "MIDqlet-Karaoke: X".
 * Switching, the two levels and the pitch scan are answered by the device later: such
 * a call returns the device's answer, or the porting layer's refusal (not 0) at once.
 */
public final class MicControl {
    private static int available = -1;
    private static MicControlListener listener;

    private MicControl() {
    }

    /** True for an application whose descriptor asks for the microphone; its events flow from then on. */
    public static synchronized boolean isAvailable() {
        if (available < 0) {
            available = initializeFieldIndex() ? 1 : 0;
            if (available == 1) {
                // The device's answers and events come through this thread's queue.
                new MicControlEventThread(new MicControlEventThread.Dispatcher() {
                    public void micControlEvent(int code, int value) {
                        MicControlListener l = listener;
                        if (l != null) {
                            l.micControlEvent(code, value);
                        }
                    }
                }).startAndWait();
            }
        }
        return available == 1;
    }

    public static void setListener(MicControlListener l) {
        listener = l;
    }

    public static int setMicrophone(boolean on) throws InterruptedException {
        check();
        int handle = NativeThreadJoinner.newHandle();
        return answer(handle, nativeMicControlSwitch(handle, on));
    }

    public static int setVolume(int volume) throws InterruptedException {
        check();
        int handle = NativeThreadJoinner.newHandle();
        return answer(handle, nativeSetVolume(handle, volume));
    }

    public static int setEchoLevel(int level) throws InterruptedException {
        check();
        int handle = NativeThreadJoinner.newHandle();
        return answer(handle, nativeSetEchoLevel(handle, level));
    }

    /** Starts a scan into data (its arrays stay pinned until the scan stops). */
    public static int startPitchScan(PitchScanData data) throws InterruptedException {
        check();
        if (data == null) {
            throw new NullPointerException();
        }
        int handle = NativeThreadJoinner.newHandle();
        return answer(handle, nativeStartPitchScan(handle, data));
    }

    /** Stops the scan; without asking the device (false) only the data is let go. */
    public static int stopPitchScan(boolean askDevice) {
        check();
        return nativeStopPitchScan(askDevice);
    }

    public static int getMaxVolume() {
        check();
        return nativeGetMaxVolume();
    }

    public static int getVolume() {
        check();
        return nativeGetVolume();
    }

    public static int getMaxEchoLevel() {
        check();
        return nativeGetMaxEchoLevel();
    }

    public static int getEchoLevel() {
        check();
        return nativeGetEchoLevel();
    }

    public static int getScanInterval() {
        check();
        return nativeGetScanInterval();
    }

    public static long getTime(int slot) {
        check();
        return nativeGetTime(slot);
    }

    private static void check() {
        if (!isAvailable()) {
            throw new SecurityException("MIDqlet-Karaoke");
        }
    }

    private static int answer(int handle, int started) throws InterruptedException {
        if (started != 0) {
            NativeThreadJoinner.release(handle);
            return started;
        }
        return NativeThreadJoinner.waitFor(handle)[0];
    }

    private static native boolean initializeFieldIndex();

    private static native int nativeMicControlSwitch(int handle, boolean on);

    private static native int nativeGetMaxVolume();

    private static native int nativeGetVolume();

    private static native int nativeGetMaxEchoLevel();

    private static native int nativeGetEchoLevel();

    private static native int nativeGetScanInterval();

    private static native int nativeSetVolume(int handle, int volume);

    private static native int nativeSetEchoLevel(int handle, int level);

    private static native int nativeStartPitchScan(int handle, PitchScanData data);

    private static native int nativeStopPitchScan(boolean askDevice);

    private static native long nativeGetTime(int slot);
}
