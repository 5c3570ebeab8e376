package com.sun.cldc.util;

import java.util.TimeZone;

/** A time zone whose implementation also answers for other IDs and lists them. */
public abstract class TimeZoneImplementation extends TimeZone {
    public TimeZoneImplementation() {
    }

    /** The zone of that ID, or null when it is unknown. */
    public abstract TimeZone getInstance(String ID);

    public abstract String[] getIDs();
}
