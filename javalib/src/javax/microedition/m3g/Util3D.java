package javax.microedition.m3g;

/** Class ids of engine objects and the engine's empty debug hooks. */
final class Util3D {
    static final int CTYPE_AnimationController = 2;
    static final int CTYPE_AnimationTrack = 3;
    static final int CTYPE_Appearance = 4;
    static final int CTYPE_Background = 5;
    static final int CTYPE_Camera = 6;
    static final int CTYPE_CompositingMode = 7;
    static final int CTYPE_Fog = 8;
    static final int CTYPE_Group = 10;
    static final int CTYPE_Image2D = 11;
    static final int CTYPE_KeyframeSequence = 12;
    static final int CTYPE_Light = 13;
    static final int CTYPE_Material = 14;
    static final int CTYPE_Mesh = 15;
    static final int CTYPE_MorphingMesh = 16;
    static final int CTYPE_PolygonMode = 19;
    static final int CTYPE_SkinnedMesh = 20;
    static final int CTYPE_Sprite3D = 21;
    static final int CTYPE_Texture2D = 22;
    static final int CTYPE_TriangleStripArray = 24;
    static final int CTYPE_VertexArray = 25;
    static final int CTYPE_VertexBuffer = 26;
    static final int CTYPE_World = 27;
    static final int CTYPE_Transform = 100;
    static final int CTYPE_RayIntersection = 101;

    private Util3D() {
    }

    static native int NTVgetClassId(int object);

    static native void NTVdebugM(String a, String b);

    static native void NTVdebugB(int a, boolean b);

    static native void NTVdebugI(int a, int b);

    static native void NTVdebugIH(int a, int b);

    static native void NTVdebugF(int a, float b);

    static native void NTVdebugO(int a, Object b);

    static native void NTVdebugAF(int a, float[] b);

    static native void NTVdebugOX(int a, String b, boolean c, boolean d, Object e);
}
