package com.ombrel.micro.event;

/** Receives the events of the UI queues: keys {0, kind, code, char}, pointer {1, kind, 0, x, y}, ... */
public interface UiEventListener {
    void handleUiEvent(int[] event, int length);
}
