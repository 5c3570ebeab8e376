package jp.co.dovra.cldc.nxcl12.ui;

/**
 * The shared part of the handset's front-end-processor classes: the text check by
 * constraint kind, a text without its line breaks, and whether the application declares
 * the MIDP 2.0 profile.
 */
public abstract class FEPBase {
    static {
        nativeInitialize();
    }

    protected FEPBase() {
    }

    private static native void nativeInitialize();

    /** Copies the text into the array without carriage returns and line feeds; the count copied. */
    protected static native int nativeRemoveCRLF(String text, char[] out);

    /** Whether the text suits the constraint kind (unknown kinds take every text). */
    protected static native boolean nativeVerifyText(String text, int kind);

    /** Whether MicroEdition-Profile names MIDP-2.0 among its fields. */
    protected static native boolean nativeIsMIDP20Profile();
}
