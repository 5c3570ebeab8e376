package com.quor.opgl;

import javax.microedition.lcdui.Graphics;

/**
 * OpenGL ES 1.1 for applications that declare MIDqlet-OPGL: Y. One instance binds an
 * lcdui Graphics as the render target between bind and release; the gl methods pass
 * their arguments to the OpenGL ES library unchanged.
 */
public final class OpglGraphics {
    public static final int GL_DEPTH_BUFFER_BIT = 0x00000100;
    public static final int GL_STENCIL_BUFFER_BIT = 0x00000400;
    public static final int GL_COLOR_BUFFER_BIT = 0x00004000;
    public static final int GL_FALSE = 0;
    public static final int GL_TRUE = 1;
    public static final int GL_POINTS = 0x0000;
    public static final int GL_LINES = 0x0001;
    public static final int GL_LINE_LOOP = 0x0002;
    public static final int GL_LINE_STRIP = 0x0003;
    public static final int GL_TRIANGLES = 0x0004;
    public static final int GL_TRIANGLE_STRIP = 0x0005;
    public static final int GL_TRIANGLE_FAN = 0x0006;
    public static final int GL_NO_ERROR = 0;
    public static final int GL_INVALID_ENUM = 0x0500;
    public static final int GL_INVALID_VALUE = 0x0501;
    public static final int GL_INVALID_OPERATION = 0x0502;
    public static final int GL_BYTE = 0x1400;
    public static final int GL_UNSIGNED_BYTE = 0x1401;
    public static final int GL_SHORT = 0x1402;
    public static final int GL_UNSIGNED_SHORT = 0x1403;
    public static final int GL_FLOAT = 0x1406;
    public static final int GL_FIXED = 0x140C;
    public static final int GL_MODELVIEW = 0x1700;
    public static final int GL_PROJECTION = 0x1701;
    public static final int GL_TEXTURE = 0x1702;
    public static final int GL_FLAT = 0x1D00;
    public static final int GL_SMOOTH = 0x1D01;
    public static final int GL_DEPTH_TEST = 0x0B71;
    public static final int GL_CULL_FACE = 0x0B44;
    public static final int GL_DITHER = 0x0BD0;
    public static final int GL_BLEND = 0x0BE2;
    public static final int GL_VERTEX_ARRAY = 0x8074;
    public static final int GL_NORMAL_ARRAY = 0x8075;
    public static final int GL_COLOR_ARRAY = 0x8076;
    public static final int GL_TEXTURE_COORD_ARRAY = 0x8078;
    public static final int GL_WEIGHT_ARRAY_OES = 0x86AD;
    public static final int GL_MATRIX_INDEX_ARRAY_OES = 0x8844;
    public static final int GL_POINT_SIZE_ARRAY_OES = 0x8B9C;
    public static final int GL_VENDOR = 0x1F00;
    public static final int GL_RENDERER = 0x1F01;
    public static final int GL_VERSION = 0x1F02;
    public static final int GL_EXTENSIONS = 0x1F03;

    private static final boolean supported = nativeGetOpglSupport();
    private static OpglGraphics instance;

    // Read and written by the natives: the bound target and the direct buffers behind
    // the client arrays, kept reachable while OpenGL ES holds their addresses.
    private Graphics target_;
    private Buffer vertexBuffer_;
    private Buffer normalBuffer_;
    private Buffer colorBuffer_;
    private Buffer texCoordBuffer_;
    private Buffer weightBuffer_;
    private Buffer matrixIndexBuffer_;
    private Buffer pointSizeBuffer_;

    private OpglGraphics() {
        if (!supported) {
            throw new IllegalStateException("not OPGL application");
        }
        nativeInitialize();
    }

    public static synchronized OpglGraphics getInstance() {
        if (instance == null) {
            instance = new OpglGraphics();
        }
        return instance;
    }

    public void bind(Object target) {
        if (target == null) {
            throw new NullPointerException("target = null");
        }
        if (!(target instanceof Graphics)) {
            throw new IllegalArgumentException("wrong target");
        }
        synchronized (this) {
            if (target_ != null) {
                throw new IllegalStateException("already bound");
            }
            nativeStart((Graphics) target);
            target_ = (Graphics) target;
        }
    }

    public void release() {
        synchronized (this) {
            if (target_ != null) {
                nativeFinish();
                target_ = null;
            }
        }
    }

    public void glClear(int mask) { nativeGlClear(mask); }
    public void glClearColor(float r, float g, float b, float a) { nativeGlClearColor(r, g, b, a); }
    public void glColor4f(float r, float g, float b, float a) { nativeGlColor4f(r, g, b, a); }
    public void glColor4ub(byte r, byte g, byte b, byte a) { nativeGlColor4ub(r, g, b, a); }
    public void glDisable(int cap) { nativeGlDisable(cap); }
    public void glEnable(int cap) { nativeGlEnable(cap); }
    public void glFlush() { nativeGlFlush(); }
    public void glFrustumf(float l, float r, float b, float t, float n, float f) { nativeGlFrustumf(l, r, b, t, n, f); }
    public void glLoadIdentity() { nativeGlLoadIdentity(); }
    public void glMatrixMode(int mode) { nativeGlMatrixMode(mode); }
    public void glOrthof(float l, float r, float b, float t, float n, float f) { nativeGlOrthof(l, r, b, t, n, f); }
    public void glPopMatrix() { nativeGlPopMatrix(); }
    public void glPushMatrix() { nativeGlPushMatrix(); }
    public void glRotatef(float angle, float x, float y, float z) { nativeGlRotatef(angle, x, y, z); }
    public void glScalef(float x, float y, float z) { nativeGlScalef(x, y, z); }
    public void glShadeModel(int mode) { nativeGlShadeModel(mode); }
    public void glTranslatef(float x, float y, float z) { nativeGlTranslatef(x, y, z); }
    public void glViewport(int x, int y, int width, int height) { nativeGlViewport(x, y, width, height); }
    public void glScissor(int x, int y, int width, int height) { nativeGlScissor(x, y, width, height); }
    public int glGetError() { return nativeGlGetError(); }
    public String glGetString(int name) { return nativeGlGetString(name); }
    public void glLoadMatrixf(float[] m) { nativeGlLoadMatrixf(m); }
    public void glMultMatrixf(float[] m) { nativeGlMultMatrixf(m); }

    public void glVertexPointer(int size, int type, int stride, Buffer pointer) { nativeGlVertexPointer(size, type, stride, pointer); }
    public void glColorPointer(int size, int type, int stride, Buffer pointer) { nativeGlColorPointer(size, type, stride, pointer); }
    public void glEnableClientState(int array) { nativeGlEnableClientState(array); }
    public void glDisableClientState(int array) { nativeGlDisableClientState(array); }
    public void glDrawArrays(int mode, int first, int count) { nativeGlDrawArrays(mode, first, count); }
    public void glDrawElements(int mode, int type, Buffer indices) { nativeGlDrawElements(mode, type, indices); }

    private static native boolean nativeGetOpglSupport();
    private static native void nativeInitialize();
    private static native void nativeStart(Graphics target);
    private static native void nativeFinish();

    private native void nativeGlClear(int mask);
    private native void nativeGlClearColor(float r, float g, float b, float a);
    private native void nativeGlColor4f(float r, float g, float b, float a);
    private native void nativeGlColor4ub(byte r, byte g, byte b, byte a);
    private native void nativeGlDisable(int cap);
    private native void nativeGlEnable(int cap);
    private native void nativeGlFlush();
    private native void nativeGlFrustumf(float l, float r, float b, float t, float n, float f);
    private native void nativeGlLoadIdentity();
    private native void nativeGlMatrixMode(int mode);
    private native void nativeGlOrthof(float l, float r, float b, float t, float n, float f);
    private native void nativeGlPopMatrix();
    private native void nativeGlPushMatrix();
    private native void nativeGlRotatef(float angle, float x, float y, float z);
    private native void nativeGlScalef(float x, float y, float z);
    private native void nativeGlShadeModel(int mode);
    private native void nativeGlTranslatef(float x, float y, float z);
    private native void nativeGlViewport(int x, int y, int width, int height);
    private native void nativeGlScissor(int x, int y, int width, int height);
    private native int nativeGlGetError();
    private native String nativeGlGetString(int name);
    private native void nativeGlLoadMatrixf(float[] m);
    private native void nativeGlMultMatrixf(float[] m);
    private native void nativeGlVertexPointer(int size, int type, int stride, Buffer pointer);
    private native void nativeGlColorPointer(int size, int type, int stride, Buffer pointer);
    private native void nativeGlEnableClientState(int array);
    private native void nativeGlDisableClientState(int array);
    private native void nativeGlDrawArrays(int mode, int first, int count);
    private native void nativeGlDrawElements(int mode, int type, Buffer indices);
}
