package com.corvane.io;

/**
 * One infrared remote-control frame: 13 parameters (start bit high and low, stop bit
 * high, modulation scheme, logic 0 high and low, logic 1 high and low, carrier high and
 * low, data length in bits, repeat interval, repeat count) and the frame's data bytes.
 */
public class RemoteControlData {
    public static final int PARAMETERS = 13;

    private final int[] _param = new int[PARAMETERS];
    private final byte[] _data;

    public RemoteControlData(int[] parameters, byte[] data) {
        if (parameters == null) {
            throw new NullPointerException();
        }
        if (parameters.length != PARAMETERS) {
            throw new IllegalArgumentException("a frame takes " + PARAMETERS + " parameters");
        }
        System.arraycopy(parameters, 0, _param, 0, PARAMETERS);
        _data = data == null ? new byte[0] : data;
    }

    int dataLength() {
        return _data.length;
    }
}
