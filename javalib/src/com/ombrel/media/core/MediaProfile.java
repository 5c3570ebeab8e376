package com.ombrel.media.core;

/** The profiles the handset supports for a media type, as a mask. */
public final class MediaProfile {
    private MediaProfile() {
    }

    public static native int nativeGetSupportedProfiles(int mediaType);
}
