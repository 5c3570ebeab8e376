package javax.microedition.m3g;

/** An array of vertex attributes; its engine object is made by the loader. */
public class VertexArray extends Object3D {
    VertexArray(int peer) {
        super(peer);
    }
}
