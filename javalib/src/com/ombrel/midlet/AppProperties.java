package com.ombrel.midlet;

/** The running application's descriptor and manifest attributes. */
public final class AppProperties {
    private AppProperties() {
    }

    /** The attribute's value (descriptor over manifest), null when there is none. */
    public static native String getProperty(String name);
}
