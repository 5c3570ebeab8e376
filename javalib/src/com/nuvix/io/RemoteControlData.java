package com.nuvix.io;

/** One infrared frame: the sender's 13 parameters and the frame's data bytes. */
public class RemoteControlData {
    public static final int PARAMETERS = 13;

    private final int[] parameters = new int[PARAMETERS];
    private final byte[] data;

    public RemoteControlData(int[] parameters, byte[] data) {
        if (parameters == null || data == null) {
            throw new NullPointerException();
        }
        if (parameters.length != PARAMETERS) {
            throw new IllegalArgumentException("a frame takes " + PARAMETERS + " parameters");
        }
        System.arraycopy(parameters, 0, this.parameters, 0, PARAMETERS);
        this.data = data;
    }

    int[] parameters() {
        return parameters;
    }

    byte[] data() {
        return data;
    }
}
