package com.ombrel.micro.event;

/** Receives the connection events of one connection (its kind and porting handle). */
public interface ConnectionEventListener {
    /** The event {kind, handle, code, values...}; the array is the listener's own copy. */
    void connectionEvent(int[] event);
}
