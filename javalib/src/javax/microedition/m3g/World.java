package javax.microedition.m3g;

/** The top of a scene: a group with a background and an active camera. */
public class World extends Group {
    public World() {
        super(false);
        attach(makeI());
    }

    World(int peer) {
        super(peer);
    }

    public void setBackground(Background background) {
        NTVsetBackground(background);
    }

    public Background getBackground() {
        return (Background) wrap(NTVgetBackground());
    }

    public void setActiveCamera(Camera camera) {
        if (camera == null) {
            throw new NullPointerException();
        }
        NTVsetActiveCamera(camera);
    }

    public Camera getActiveCamera() {
        return (Camera) wrap(NTVgetActiveCamera());
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native void NTVsetBackground(Background background);

    native int NTVgetBackground();

    native void NTVsetActiveCamera(Camera camera);

    native int NTVgetActiveCamera();
}
