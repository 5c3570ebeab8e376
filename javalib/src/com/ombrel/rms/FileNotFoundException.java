package com.ombrel.rms;

/** A record-store file that does not exist or cannot be opened. */
public class FileNotFoundException extends java.io.IOException {
    public FileNotFoundException(String message) {
        super(message);
    }
}
