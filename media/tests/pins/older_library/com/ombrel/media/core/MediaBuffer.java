package com.ombrel.media.core;

/** The class as an older library declared it, for compiling an application built then. */
public class MediaBuffer {
    public static native void nativeUnlock(byte[] data);
}
