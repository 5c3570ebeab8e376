package com.ombrel.micro.lcdui;

/** The display's shared state: a system screen that occupies the display, if any. */
public final class UiStatuses {
    public static Object occupyScreenObject;

    private UiStatuses() {
    }
}
