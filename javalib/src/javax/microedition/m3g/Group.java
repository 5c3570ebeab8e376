package javax.microedition.m3g;

/** A node holding child nodes; picking runs through its descendants. */
public class Group extends Node {
    public Group() {
        attach(makeI());
    }

    Group(int peer) {
        super(peer);
    }

    /** For World, which makes its own engine object. */
    Group(boolean subclass) {
    }

    public void addChild(Node child) {
        if (child == null) {
            throw new NullPointerException();
        }
        if (child == this || child instanceof World || child.getParent() != null) {
            throw new IllegalArgumentException();
        }
        NTVaddChild(child);
    }

    public void removeChild(Node child) {
        if (child != null) {
            NTVremoveChild(child);
        }
    }

    public int getChildCount() {
        return NTVgetChildCount();
    }

    public Node getChild(int index) {
        if (index < 0 || index >= NTVgetChildCount()) {
            throw new IndexOutOfBoundsException();
        }
        return (Node) wrap(NTVgetChild(index));
    }

    public boolean pick(int scope, float ox, float oy, float oz, float dx, float dy, float dz, RayIntersection ri) {
        if (dx == 0 && dy == 0 && dz == 0) {
            throw new IllegalArgumentException();
        }
        return NTVpick1(scope, ox, oy, oz, dx, dy, dz, ri);
    }

    public boolean pick(int scope, float x, float y, Camera camera, RayIntersection ri) {
        if (camera == null) {
            throw new NullPointerException();
        }
        return NTVpick2(scope, x, y, camera, ri);
    }

    static native int makeI();

    private native void closeI();

    private native void finalize();

    native int NTVaddChild(Node child);

    native int NTVremoveChild(Node child);

    native int NTVgetChildCount();

    native int NTVgetChild(int index);

    native boolean NTVisRefObj(Node node, Object3D object);

    native boolean NTVpick1(int scope, float ox, float oy, float oz, float dx, float dy, float dz, RayIntersection ri);

    native boolean NTVpick2(int scope, float x, float y, Camera camera, RayIntersection ri);
}
