package javax.microedition.m3g;

/** The engine's fixed capabilities that argument checks rely on. */
final class Graphics3DLimits {
    static final int MAX_VIEWPORT = 1024;
    static final int MAX_TEXTURE_DIMENSION = 256;
    static final int MAX_SPRITE_CROP = 1024;
    static final int TEXTURE_UNITS = 2;

    private Graphics3DLimits() {
    }
}
