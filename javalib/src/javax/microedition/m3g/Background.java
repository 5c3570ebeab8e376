package javax.microedition.m3g;

/** The background of a World; its engine object is made by the loader. */
public class Background extends Object3D {
    Background(int peer) {
        super(peer);
    }
}
