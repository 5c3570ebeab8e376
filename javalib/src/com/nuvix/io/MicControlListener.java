package com.nuvix.io;

/** Receives the microphone's events: code 500 to 511 and its value. */
public interface MicControlListener {
    void micControlEvent(int code, int value);
}
