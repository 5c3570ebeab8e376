package com.ombrel.rms;

/** The shared record-store quota or the disk has no room for a write or reservation. */
public class StrageFullException extends java.io.IOException {
    public StrageFullException(String message) {
        super(message);
    }
}
