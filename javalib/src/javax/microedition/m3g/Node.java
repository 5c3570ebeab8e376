package javax.microedition.m3g;

/** A scene-graph node: switches, scope, alpha factor, parent and alignment. */
public abstract class Node extends Transformable {
    public static final int NONE = 144;
    public static final int ORIGIN = 145;
    public static final int X_AXIS = 146;
    public static final int Y_AXIS = 147;
    public static final int Z_AXIS = 148;

    Node() {
    }

    Node(int peer) {
        super(peer);
    }

    public void setRenderingEnable(boolean enable) {
        NTVsetRenderingEnable(enable);
    }

    public boolean isRenderingEnabled() {
        return NTVisRenderingEnabled();
    }

    public void setPickingEnable(boolean enable) {
        NTVsetPickingEnable(enable);
    }

    public boolean isPickingEnabled() {
        return NTVisPickingEnabled();
    }

    public void setScope(int scope) {
        NTVsetScope(scope);
    }

    public int getScope() {
        return NTVgetScope();
    }

    public void setAlphaFactor(float alphaFactor) {
        if (alphaFactor < 0 || alphaFactor > 1) {
            throw new IllegalArgumentException();
        }
        NTVsetAlphaFactor(alphaFactor);
    }

    public float getAlphaFactor() {
        return NTVgetAlphaFactor();
    }

    public Node getParent() {
        return (Node) wrap(NTVgetParent());
    }

    public boolean getTransformTo(Node target, Transform transform) {
        if (target == null || transform == null) {
            throw new NullPointerException();
        }
        return NTVgetTransformTo(target, transform);
    }

    public final void align(Node reference) {
        NTValign(reference);
    }

    public void setAlignment(Node zReference, int zTarget, Node yReference, int yTarget) {
        if (zTarget < NONE || zTarget > Z_AXIS || yTarget < NONE || yTarget > Z_AXIS) {
            throw new IllegalArgumentException();
        }
        if (zReference == this || yReference == this) {
            throw new IllegalArgumentException();
        }
        if (zReference == yReference && zTarget == yTarget && zTarget != NONE) {
            throw new IllegalArgumentException();
        }
        NTVsetAlignment(zReference, zTarget, yReference, yTarget);
    }

    private static void checkAxis(int axis) {
        if (axis != Y_AXIS && axis != Z_AXIS) {
            throw new IllegalArgumentException();
        }
    }

    public Node getAlignmentReference(int axis) {
        checkAxis(axis);
        return (Node) wrap(NTVgetAlignmentReference(axis));
    }

    public int getAlignmentTarget(int axis) {
        checkAxis(axis);
        return NTVgetAlignmentTarget(axis);
    }

    native void NTVsetRenderingEnable(boolean enable);

    native boolean NTVisRenderingEnabled();

    native void NTVsetPickingEnable(boolean enable);

    native boolean NTVisPickingEnabled();

    native void NTVsetScope(int scope);

    native int NTVgetScope();

    native void NTVsetAlphaFactor(float alpha);

    native float NTVgetAlphaFactor();

    native int NTVgetParent();

    native void NTValign(Node reference);

    native boolean NTVgetTransformTo(Node target, Transform transform);

    native void NTVsetAlignment(Node zReference, int zTarget, Node yReference, int yTarget);

    native int NTVgetAlignmentReference(int axis);

    native int NTVgetAlignmentTarget(int axis);
}
