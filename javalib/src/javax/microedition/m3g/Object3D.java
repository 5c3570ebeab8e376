package javax.microedition.m3g;

import java.lang.ref.WeakReference;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

/**
 * The base of every scene object. The engine object's handle is kept in p; every Java
 * object holds one count on it. One Java object stands for one engine object: objects
 * the engine hands back are looked up here, or wrapped anew when the old wrapper is
 * gone.
 */
public abstract class Object3D {
    int p;
    private Object userObject;

    private static final Hashtable wrappers = new Hashtable();
    /** Wrappers remembered since the last sweep of the table. */
    private static int rememberedSinceSweep;
    private static final int SMALLEST_SWEEP = 1024;
    /** Remembered wrappers that start the next sweep: half the last one's survivors, at least 1,024. */
    private static int nextSweepAt = SMALLEST_SWEEP;
    /** Held only weakly: gone once the collector has run since the last sweep. */
    private static WeakReference collectionMark;

    Object3D() {
    }

    /** A wrapper of an existing engine object, taking a count of its own. */
    Object3D(int peer) {
        p = peer;
        NTVref(peer);
        remember(this);
    }

    /** Keeps the peer a makeI native answered; 0 means the engine had no memory. */
    final void attach(int peer) {
        if (peer == 0) {
            throw new OutOfMemoryError();
        }
        p = peer;
        remember(this);
    }

    private static void remember(Object3D o) {
        wrappers.put(new Integer(o.p), new WeakReference(o));
        // Entries of collected wrappers are dropped once as many wrappers were remembered as
        // half the survivors of the last sweep: the table holds at most the live wrappers
        // and half as many more, and each sweep is paid for by the wrappers remembered
        // before it. Which wrappers are dead is known only after a collection, and the
        // collector may not have run on its own: the entries themselves would then fill
        // the heap, so the sweep runs it first.
        if (++rememberedSinceSweep >= nextSweepAt) {
            if (collectionMark == null || collectionMark.get() != null) {
                System.gc();
            }
            sweep();
        }
    }

    private static void sweep() {
        Vector dead = new Vector();
        for (Enumeration e = wrappers.keys(); e.hasMoreElements();) {
            Object key = e.nextElement();
            if (((WeakReference) wrappers.get(key)).get() == null) {
                dead.addElement(key);
            }
        }
        for (int i = 0; i < dead.size(); i++) {
            wrappers.remove(dead.elementAt(i));
        }
        rememberedSinceSweep = 0;
        nextSweepAt = Math.max(SMALLEST_SWEEP, wrappers.size() / 2);
        collectionMark = new WeakReference(new Object());
    }

    /** The Java object of an engine object, or null for none. */
    static Object3D wrap(int peer) {
        if (peer == 0) {
            return null;
        }
        WeakReference ref = (WeakReference) wrappers.get(new Integer(peer));
        Object3D o = ref == null ? null : (Object3D) ref.get();
        if (o != null && o.p == peer) {
            return o;
        }
        switch (Util3D.NTVgetClassId(peer)) {
        case Util3D.CTYPE_AnimationController: return new AnimationController(peer);
        case Util3D.CTYPE_AnimationTrack: return new AnimationTrack(peer);
        case Util3D.CTYPE_Appearance: return new Appearance(peer);
        case Util3D.CTYPE_Background: return new Background(peer);
        case Util3D.CTYPE_Camera: return new Camera(peer);
        case Util3D.CTYPE_CompositingMode: return new CompositingMode(peer);
        case Util3D.CTYPE_Fog: return new Fog(peer);
        case Util3D.CTYPE_Group: return new Group(peer);
        case Util3D.CTYPE_Image2D: return new Image2D(peer);
        case Util3D.CTYPE_KeyframeSequence: return new KeyframeSequence(peer);
        case Util3D.CTYPE_Light: return new Light(peer);
        case Util3D.CTYPE_Material: return new Material(peer);
        case Util3D.CTYPE_Mesh: return new Mesh(peer);
        case Util3D.CTYPE_MorphingMesh: return new MorphingMesh(peer);
        case Util3D.CTYPE_PolygonMode: return new PolygonMode(peer);
        case Util3D.CTYPE_SkinnedMesh: return new SkinnedMesh(peer);
        case Util3D.CTYPE_Sprite3D: return new Sprite3D(peer);
        case Util3D.CTYPE_Texture2D: return new Texture2D(peer);
        case Util3D.CTYPE_TriangleStripArray: return new TriangleStripArray(peer);
        case Util3D.CTYPE_VertexArray: return new VertexArray(peer);
        case Util3D.CTYPE_VertexBuffer: return new VertexBuffer(peer);
        case Util3D.CTYPE_World: return new World(peer);
        default: return null;
        }
    }

    /** Wraps an engine object whose creation count this Java object takes over. */
    static Object3D wrapNew(int peer) {
        if (peer == 0) {
            throw new OutOfMemoryError();
        }
        Object3D o = wrap(peer);
        NTVunref(peer);
        return o;
    }

    public final Object3D duplicate() {
        Object3D copy = wrapNew(NTVclone());
        copy.userObject = userObject;
        return copy;
    }

    public int getReferences(Object3D[] references) {
        int count = NTVgetReferences(null);
        if (references != null && count > 0) {
            if (references.length < count) {
                throw new IllegalArgumentException();
            }
            int[] peers = new int[count];
            count = NTVgetReferences(peers);
            for (int i = 0; i < count; i++) {
                references[i] = wrap(peers[i]);
            }
        }
        return count;
    }

    public void setUserID(int userID) {
        NTVsetUserID(userID);
    }

    public int getUserID() {
        return NTVgetUserID();
    }

    public Object3D find(int userID) {
        return wrap(NTVfind(userID));
    }

    public void addAnimationTrack(AnimationTrack animationTrack) {
        if (animationTrack == null) {
            throw new NullPointerException();
        }
        NTVaddAnimationTrack(animationTrack);
    }

    public AnimationTrack getAnimationTrack(int index) {
        if (index < 0 || index >= NTVgetAnimationTrackCount()) {
            throw new IndexOutOfBoundsException();
        }
        return (AnimationTrack) wrap(NTVgetAnimationTrack(index));
    }

    public void removeAnimationTrack(AnimationTrack animationTrack) {
        NTVremoveAnimationTrack(animationTrack);
    }

    public int getAnimationTrackCount() {
        return NTVgetAnimationTrackCount();
    }

    public final int animate(int time) {
        return NTVanimate(time);
    }

    public void setUserObject(Object userObject) {
        this.userObject = userObject;
    }

    public Object getUserObject() {
        return userObject;
    }

    /** The user parameters the loader read for this object: ID to bytes, or null. */
    final Hashtable userParameters() {
        int count = NTVgetUserParameterCount();
        if (count <= 0) {
            return null;
        }
        int[] sizes = new int[count];
        NTVgetUserParameterSizes(sizes);
        Hashtable table = new Hashtable();
        for (int i = 0; i < count; i++) {
            byte[] value = new byte[sizes[i]];
            int id = NTVgetUserParameterValue(i, value);
            table.put(new Integer(id), value);
        }
        return table;
    }

    native int NTVclone();

    native int NTVgetReferences(int[] references);

    static native void NTVref(int object);

    static native void NTVunref(int object);

    native void NTVsetUserID(int id);

    native int NTVgetUserID();

    native int NTVfind(int id);

    native void NTVaddAnimationTrack(AnimationTrack track);

    native int NTVgetAnimationTrack(int index);

    native void NTVremoveAnimationTrack(AnimationTrack track);

    native int NTVgetAnimationTrackCount();

    native int NTVanimate(int worldTime);

    native int NTVgetUserParameterCount();

    native int NTVgetUserParameterSizes(int[] sizes);

    native int NTVgetUserParameterValue(int index, byte[] value);
}
