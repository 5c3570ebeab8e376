package com.ombrel.micro.lcdui;

import java.util.Vector;

/**
 * The display's shared state: a system screen that occupies the display, if any, and the
 * pictures that the platform draws straight onto the LCD for the application (video),
 * which every system screen covering the application's screen hides until it is gone.
 */
public final class UiStatuses {
    public static Object occupyScreenObject;

    /** A picture drawn onto the LCD: covered(true) stops it, covered(false) lets it go on. */
    public interface Picture {
        void covered(boolean by);
    }

    private static final Vector pictures = new Vector();
    private static int covering;

    private UiStatuses() {
    }

    /**
     * The picture would draw from now on: it is told of the system screens that come and go.
     * False while one covers the application's screen: it draws only once told so.
     */
    public static synchronized boolean pictureShown(Picture p) {
        if (!pictures.contains(p)) {
            pictures.addElement(p);
        }
        return covering == 0;
    }

    public static synchronized void pictureGone(Picture p) {
        pictures.removeElement(p);
    }

    /** A system screen comes over the application's screen: every picture stops. */
    public static void cover() {
        Picture[] told;
        synchronized (UiStatuses.class) {
            if (covering++ > 0) {
                return;
            }
            told = drawing();
        }
        tell(told, true);
    }

    /** The system screen is gone: the pictures draw again once the last one is. */
    public static void uncover() {
        Picture[] told;
        synchronized (UiStatuses.class) {
            if (covering == 0 || --covering > 0) {
                return;
            }
            told = drawing();
        }
        tell(told, false);
    }

    private static Picture[] drawing() {
        Picture[] all = new Picture[pictures.size()];
        pictures.copyInto(all);
        return all;
    }

    // Outside the lock: a picture takes its own lock, which may be held while it calls in.
    private static void tell(Picture[] told, boolean by) {
        for (int i = 0; i < told.length; ++i) {
            told[i].covered(by);
        }
    }
}
