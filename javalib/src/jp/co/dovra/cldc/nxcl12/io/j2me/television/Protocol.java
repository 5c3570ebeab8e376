package jp.co.dovra.cldc.nxcl12.io.j2me.television;

import com.nuvix.io.TelevisionConnection;
import com.nuvix.io.TelevisionReserveData;
import com.ombrel.io.ConnectionImplFactory;
import com.ombrel.micro.thread.NativeThreadJoinner;
import java.io.IOException;
import javax.microedition.io.Connection;

/**
 * "television:": the handset's television (see com.nuvix.io.TelevisionConnection). A
 * reservation is added, removed or read on a worker of the handset, which reports its end
 * to the native-thread joiner; the natives keep one reservation record for that work, so
 * one reservation operation runs at a time and each ends by releasing the record's texts.
 */
public class Protocol implements ConnectionImplFactory, TelevisionConnection {
    private static final int TIME_LENGTH = 12;
    private static final int NO_SUCH_RESERVATION = -17;
    private static final int RECORDING = -4;
    private static final Object reservationLock = new Object();
    private static final int capabilities = initializeFieldIndex();

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        return new Protocol();
    }

    public int getCapabilities() {
        return capabilities;
    }

    public int getState(int kind) {
        return nativeGetState(kind);
    }

    public void activate(int category, int channel) throws IOException {
        nativeActivate(category, channel);
    }

    public int getLastCategory() throws IOException {
        return nativeGetLastCategory();
    }

    public int getLastChannel() throws IOException {
        return nativeGetLastChannel();
    }

    public int getAreaInfo() throws IOException {
        return nativeGetAreaInfo();
    }

    public int getReserveDataCount(int type) throws IOException {
        return nativeGetReserveDataCount(type);
    }

    public int getReserveDataMaxCount(int type) throws IOException {
        return nativeGetReserveDataMaxCount(type);
    }

    public TelevisionReserveData createReserveData() {
        return new TelevisionReserveDataImpl();
    }

    public int addReserveData(TelevisionReserveData data) {
        TelevisionReserveDataImpl reservation = checked(data);
        int result = changeReservations(reservation, true);
        if (result > 0) {
            synchronized (reservation) {
                reservation._number = result;
            }
        }
        return result;
    }

    public int removeReserveData(TelevisionReserveData data) {
        return changeReservations(checked(data), false);
    }

    public TelevisionReserveData getReserveData(int n) throws IOException {
        synchronized (reservationLock) {
            int handle = NativeThreadJoinner.newHandle();
            int started;
            try {
                started = nativeGetReserveData(n, handle);
            } catch (OutOfMemoryError e) {
                NativeThreadJoinner.release(handle);
                throw e;
            }
            try {
                int result = finish(handle, started);
                if (result == NO_SUCH_RESERVATION) {
                    return null;
                }
                if (result == RECORDING) {
                    throw new IOException("recording");
                }
                if (result != 0) {
                    throw new IOException();
                }
                TelevisionReserveDataImpl reservation = new TelevisionReserveDataImpl();
                nativeSetReserveData(reservation);
                return reservation;
            } finally {
                nativeReservePostProcess();
            }
        }
    }

    public void close() {
    }

    // The natives read the fields of the one implementation; its times must have 12 characters.
    private static TelevisionReserveDataImpl checked(TelevisionReserveData data) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (!(data instanceof TelevisionReserveDataImpl)) {
            throw new IllegalArgumentException("not made by createReserveData");
        }
        TelevisionReserveDataImpl reservation = (TelevisionReserveDataImpl) data;
        synchronized (reservation) {
            if (!isTime(reservation._startTime) || !isTime(reservation._endTime)) {
                throw new IllegalArgumentException("times are YYYYMMDDhhmm");
            }
        }
        return reservation;
    }

    private static boolean isTime(String time) {
        return time != null && time.length() >= TIME_LENGTH;
    }

    // Adds or removes the reservation: the worker's result, or the start's when it failed.
    private static int changeReservations(TelevisionReserveDataImpl reservation, boolean add) {
        synchronized (reservationLock) {
            int handle = NativeThreadJoinner.newHandle();
            int started = add ? nativeAddReserveData(reservation, handle) : nativeRemoveReserveData(reservation, handle);
            int result = finish(handle, started);
            nativeReservePostProcess();
            return result;
        }
    }

    // The worker's result when the job started, else the start's; the handle is free after it.
    private static int finish(int handle, int started) {
        if (started != 0) {
            NativeThreadJoinner.release(handle);
            return started;
        }
        while (true) {
            try {
                return NativeThreadJoinner.waitFor(handle)[0];
            } catch (InterruptedException e) {
                // the worker still uses the record and reports in any case: wait for it
            }
        }
    }

    private static native int initializeFieldIndex();

    private static native int nativeGetState(int kind);

    private static native void nativeActivate(int category, int channel) throws IOException;

    private static native int nativeGetLastCategory() throws IOException;

    private static native int nativeGetLastChannel() throws IOException;

    private static native int nativeGetAreaInfo() throws IOException;

    private static native int nativeGetReserveDataCount(int type) throws IOException;

    private static native int nativeGetReserveDataMaxCount(int type) throws IOException;

    private static native int nativeAddReserveData(TelevisionReserveData data, int joinTarget);

    private static native int nativeRemoveReserveData(TelevisionReserveData data, int joinTarget);

    private static native int nativeGetReserveData(int n, int joinTarget);

    private static native void nativeSetReserveData(TelevisionReserveData data);

    private static native void nativeReservePostProcess();
}
