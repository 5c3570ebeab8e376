package com.nuvix.io;

import java.io.IOException;
import javax.microedition.io.Connection;

/**
 * "television:": the handset's television tuner and its reservation list. Queries that
 * the tuner cannot answer throw IOException, with the message "recording" while the
 * television is recording.
 */
public interface TelevisionConnection extends Connection {
    /** The tuner's capability flags: bit 0, 1 and 2 for the state kinds 1, 2 and 3. */
    int getCapabilities();

    /** 0 when the television can start for the kind, else the tuner's negative state. */
    int getState(int kind);

    /**
     * Switches to the television on the channel of the category. IllegalArgumentException
     * for a channel outside the category's range.
     */
    void activate(int category, int channel) throws IOException;

    int getLastCategory() throws IOException;

    int getLastChannel() throws IOException;

    int getAreaInfo() throws IOException;

    /** The number of reservations of the type (1 or 2; any other type counts all). */
    int getReserveDataCount(int type) throws IOException;

    int getReserveDataMaxCount(int type) throws IOException;

    /** A new, empty reservation to fill and add. */
    TelevisionReserveData createReserveData();

    /**
     * Adds the reservation: the number it got in the list (also set into it), or the
     * handset's negative error code (-11 when the list is full).
     */
    int addReserveData(TelevisionReserveData data);

    /** Removes the reservation with the data's number and times: 0, or a negative error code. */
    int removeReserveData(TelevisionReserveData data);

    /** Reservation n (from 1), or null when there is none. */
    TelevisionReserveData getReserveData(int n) throws IOException;
}
