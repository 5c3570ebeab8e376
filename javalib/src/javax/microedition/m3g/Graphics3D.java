package javax.microedition.m3g;

import java.util.Hashtable;

import javax.microedition.lcdui.Graphics;

/**
 * The one rendering context: binds to an lcdui Graphics (drawn on in place) or to an
 * RGB or RGBA Image2D, and renders submeshes with a camera and lights into it.
 */
public class Graphics3D {
    public static final int ANTIALIAS = 2;
    public static final int DITHER = 4;
    public static final int TRUE_COLOR = 8;
    public static final int OVERWRITE = 16;

    private static final int ALL_HINTS = ANTIALIAS | DITHER | TRUE_COLOR | OVERWRITE;
    private static Graphics3D instance;

    int p;
    /** The bound target, read by the natives; null while unbound. */
    Object org;
    private int originX;
    private int originY;
    private int viewportX;
    private int viewportY;
    private int viewportWidth;
    private int viewportHeight;
    private Camera camera;
    private final Transform cameraTransform = new Transform();

    private Graphics3D() {
        p = makeI(0, 0, 0, 0);
        if (p == 0) {
            throw new OutOfMemoryError();
        }
    }

    public static final synchronized Graphics3D getInstance() {
        if (instance == null) {
            instance = new Graphics3D();
        }
        return instance;
    }

    public static final Hashtable getProperties() {
        Graphics3D g = getInstance();
        Hashtable t = new Hashtable();
        t.put("supportAntialiasing", new Boolean(g.NTVsupportAntialiasing()));
        t.put("supportTrueColor", new Boolean(g.NTVsupportTrueColor()));
        t.put("supportDithering", new Boolean(g.NTVsupportDithering()));
        t.put("supportMipmapping", new Boolean(g.NTVsupportMipmapping()));
        t.put("supportPerspectiveCorrection", new Boolean(g.NTVsupportPerspectiveCorrection()));
        t.put("supportLocalCameraLighting", new Boolean(g.NTVsupportLocalCameraLighting()));
        t.put("maxLights", new Integer(g.NTVmaxLights()));
        t.put("maxViewportDimension", new Integer(g.NTVmaxViewportDimension()));
        t.put("maxViewportWidth", new Integer(g.NTVmaxViewportWidth()));
        t.put("maxViewportHeight", new Integer(g.NTVmaxViewportHeight()));
        t.put("maxTextureDimension", new Integer(g.NTVmaxTextureDimension()));
        t.put("maxSpriteCropDimension", new Integer(g.NTVmaxSpriteCropDimension()));
        t.put("maxTransformsPerVertex", new Integer(g.NTVmaxTransformsPerVertex()));
        t.put("numTextureUnits", new Integer(g.NTVnumTextureUnits()));
        return t;
    }

    public void bindTarget(Object target) {
        bindTarget(target, true, 0);
    }

    public synchronized void bindTarget(Object target, boolean depthBuffer, int hints) {
        if (target == null) {
            throw new NullPointerException();
        }
        if (org != null) {
            throw new IllegalStateException();
        }
        if ((hints & ~ALL_HINTS) != 0) {
            throw new IllegalArgumentException();
        }
        if (target instanceof Graphics) {
            Graphics g = (Graphics) target;
            int w = g.getClipWidth();
            int h = g.getClipHeight();
            if (w <= 0 || h <= 0 || w > Graphics3DLimits.MAX_VIEWPORT || h > Graphics3DLimits.MAX_VIEWPORT) {
                throw new IllegalArgumentException();
            }
            originX = g.getTranslateX();
            originY = g.getTranslateY();
            org = target;
            try {
                NTVbindTargetG(originX + g.getClipX(), originY + g.getClipY(), w, h, depthBuffer ? 1 : 0, hints);
            } catch (RuntimeException e) {
                org = null;
                throw e;
            }
            setViewport(g.getClipX(), g.getClipY(), w, h);
        } else if (target instanceof Image2D) {
            Image2D image = (Image2D) target;
            int format = image.getFormat();
            if (!image.isMutable() || (format != Image2D.RGB && format != Image2D.RGBA)) {
                throw new IllegalArgumentException();
            }
            originX = 0;
            originY = 0;
            NTVbindTargetI(image.getWidth(), image.getHeight(), image, depthBuffer ? 1 : 0, hints);
            org = target;
            setViewport(0, 0, image.getWidth(), image.getHeight());
        } else {
            throw new IllegalArgumentException();
        }
    }

    public synchronized void releaseTarget() {
        if (org == null) {
            return;
        }
        if (org instanceof Graphics) {
            NTVreleaseG();
        } else {
            NTVreleaseTargetI(org);
        }
        org = null;
    }

    public Object getTarget() {
        return org;
    }

    public void setViewport(int x, int y, int width, int height) {
        if (width <= 0 || height <= 0 || width > Graphics3DLimits.MAX_VIEWPORT
                || height > Graphics3DLimits.MAX_VIEWPORT) {
            throw new IllegalArgumentException();
        }
        viewportX = x;
        viewportY = y;
        viewportWidth = width;
        viewportHeight = height;
        NTVsetViewport(originX + x, originY + y, width, height);
    }

    public int getViewportX() {
        return viewportX;
    }

    public int getViewportY() {
        return viewportY;
    }

    public int getViewportWidth() {
        return viewportWidth;
    }

    public int getViewportHeight() {
        return viewportHeight;
    }

    public void setDepthRange(float near, float far) {
        if (near < 0 || near > 1 || far < 0 || far > 1) {
            throw new IllegalArgumentException();
        }
        NTVsetDepthRange(near, far);
    }

    public float getDepthRangeNear() {
        return NTVgetDepthRangeNear();
    }

    public float getDepthRangeFar() {
        return NTVgetDepthRangeFar();
    }

    public boolean isDepthBufferEnabled() {
        return NTVisDepthBufferEnabled();
    }

    public int getHints() {
        return NTVgetHints();
    }

    public void clear(Background background) {
        checkBound();
        NTVclear(background);
    }

    public void render(World world) {
        if (world == null) {
            throw new NullPointerException();
        }
        checkBound();
        NTVrender(world);
    }

    public void render(Node node, Transform transform) {
        if (node == null) {
            throw new NullPointerException();
        }
        checkBound();
        if (camera == null) {
            throw new IllegalStateException();
        }
        if (!(node instanceof Group || node instanceof Mesh || node instanceof Sprite3D)) {
            throw new IllegalArgumentException();
        }
        NTVrender2(node, transform);
    }

    public void render(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance, Transform transform) {
        checkSubmesh(vertices, triangles, appearance);
        NTVrender3(vertices, triangles, appearance, transform);
    }

    public void render(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance, Transform transform,
            int scope) {
        checkSubmesh(vertices, triangles, appearance);
        NTVrender4(vertices, triangles, appearance, transform, scope);
    }

    public void setCamera(Camera camera, Transform transform) {
        if (transform != null) {
            // A camera transform without an inverse raises ArithmeticException here.
            new Transform(transform).invert();
            cameraTransform.set(transform);
        } else {
            cameraTransform.setIdentity();
        }
        this.camera = camera;
        NTVsetCamera(camera, transform);
    }

    public Camera getCamera(Transform transform) {
        if (transform != null) {
            transform.set(cameraTransform);
        }
        return camera;
    }

    public int addLight(Light light, Transform transform) {
        if (light == null) {
            throw new NullPointerException();
        }
        return NTVaddLight(light, transform);
    }

    public void setLight(int index, Light light, Transform transform) {
        NTVsetLight(index, light, transform);
    }

    public void resetLights() {
        NTVresetLights();
    }

    public int getLightCount() {
        return NTVgetLightCount();
    }

    public Light getLight(int index, Transform transform) {
        if (index < 0 || index >= getLightCount()) {
            throw new IndexOutOfBoundsException();
        }
        return (Light) Object3D.wrap(NTVgetLight(index, transform));
    }

    private void checkBound() {
        if (org == null) {
            throw new IllegalStateException();
        }
    }

    private void checkSubmesh(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance) {
        if (vertices == null || triangles == null || appearance == null) {
            throw new NullPointerException();
        }
        checkBound();
        if (camera == null) {
            throw new IllegalStateException();
        }
    }

    private static native int makeI(int unused, int a, int b, int c);

    private native void closeI();

    private native void finalize();

    private native void NTVbindTargetG(int clipX, int clipY, int clipWidth, int clipHeight, int depthBuffer, int hints);

    private native void NTVreleaseG();

    private native void NTVbindTargetI(int width, int height, Image2D image, int depthBuffer, int hints);

    private native void NTVreleaseTargetI(Object target);

    private native void NTVsetViewport(int x, int y, int width, int height);

    private native void NTVsetDepthRange(float near, float far);

    private native void NTVclear(Background background);

    private native void NTVrender(World world);

    private native void NTVrender2(Node node, Transform transform);

    private native boolean NTVsupportAntialiasing();

    private native boolean NTVsupportTrueColor();

    private native boolean NTVsupportDithering();

    private native boolean NTVsupportMipmapping();

    private native boolean NTVsupportPerspectiveCorrection();

    private native boolean NTVsupportLocalCameraLighting();

    private native int NTVmaxLights();

    private native int NTVmaxViewportDimension();

    private native int NTVmaxViewportWidth();

    private native int NTVmaxViewportHeight();

    private native int NTVmaxTextureDimension();

    private native int NTVmaxSpriteCropDimension();

    private native int NTVmaxTransformsPerVertex();

    private native int NTVnumTextureUnits();

    private native void NTVrender3(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance,
            Transform transform);

    private native void NTVrender4(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance,
            Transform transform, int scope);

    private native void NTVsetCamera(Camera camera, Transform transform);

    private native void NTVsetLight(int index, Light light, Transform transform);

    private native int NTVaddLight(Light light, Transform transform);

    private native void NTVresetLights();

    private native int NTVgetLight(int index, Transform transform);

    private native int NTVgetLightCount();

    private native boolean NTVisDepthBufferEnabled();

    private native int NTVgetHints();

    private native float NTVgetDepthRangeNear();

    private native float NTVgetDepthRangeFar();
}
