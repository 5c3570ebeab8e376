package com.quor.system;

/** A request the handset stored for the application. */
public interface StoredRequest {
    /** When the request arrived, in milliseconds since 1970-01-01 00:00 UTC. */
    long getReceivedTime();
}
