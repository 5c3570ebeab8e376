package com.ombrel.micro.event;

/** Hands the events of the UI event thread to the one listener (the display or the selector). */
public final class UiEventHandler {
    public static final int TYPE_KEY = 0;
    public static final int TYPE_POINTER = 1;
    public static final int TYPE_GUI = 2;
    public static final int KEY_PRESSED = 0;
    public static final int KEY_RELEASED = 1;
    public static final int KEY_REPEATED = 2;
    public static final int KEY_CLICKED = 3;

    private static UiEventListener listener;

    private UiEventHandler() {
    }

    public static void setListener(UiEventListener l) {
        listener = l;
    }

    public static UiEventListener getListener() {
        return listener;
    }

    static void dispatch(int[] event, int length) {
        UiEventListener l = listener;
        if (l != null) {
            l.handleUiEvent(event, length);
        }
    }
}
