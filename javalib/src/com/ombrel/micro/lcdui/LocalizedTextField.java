package com.ombrel.micro.lcdui;

import javax.microedition.lcdui.TextField;

/** A TextField that takes a typed text only when the handset's check for its constraint kind passes. */
public class LocalizedTextField extends TextField {
    public LocalizedTextField(String label, String text, int maxSize, int constraints) {
        super(label, text, maxSize, constraints);
        nativeConstruct();
    }

    private native void nativeConstruct();

    /** Sets the constraint kind of the toolkit text box; whether the text suits it. */
    public native boolean setWexConstraints(int kind, String text);

    /** The application property of that name; null when missing or empty. */
    public static native String nativeGetAppProperty(String name);
}
