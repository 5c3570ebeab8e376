package com.ombrel.micro.lcdui;

import javax.microedition.lcdui.Canvas;

/**
 * What javax.microedition.lcdui.game needs of the lcdui package beyond the public API;
 * the lcdui package installs the one implementation when Canvas is initialised.
 */
public abstract class LcduiAccess {
    /** Sees every key of a canvas first; true keeps it from keyPressed and the others. */
    public interface KeyObserver {
        boolean keyEvent(int kind, int keyCode);
    }

    private static LcduiAccess instance;

    public static void install(LcduiAccess access) {
        if (instance == null) {
            instance = access;
        }
    }

    public static LcduiAccess get() {
        return instance;
    }

    /** The canvas height the flush offset is measured from. */
    public abstract int canvasHeight(Canvas c);

    /**
     * Whether a flush may reach the LCD: only while the canvas is shown with nothing over
     * it (an Alert, another screen, the command menu, a text entry).
     */
    public abstract boolean mayFlush(Canvas c);

    /** After a flush onto the LCD: the soft keys over it. */
    public abstract void afterFlush(Canvas c);

    public abstract void setKeyObserver(Canvas c, KeyObserver observer);

    /** Run each time the canvas is shown, before its showNotify. */
    public abstract void setShownObserver(Canvas c, Runnable observer);

    /** The screen rotations done so far: a change means a new screen layout. */
    public abstract int rotations();
}
