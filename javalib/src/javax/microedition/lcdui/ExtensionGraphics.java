package javax.microedition.lcdui;

import com.ombrel.graphics.j3d.Effect3D;
import com.ombrel.graphics.j3d.Figure;
import com.ombrel.graphics.j3d.FigureLayout;
import com.ombrel.graphics.j3d.Graphics3D;
import com.ombrel.graphics.j3d.Texture;

/**
 * The Graphics of canvases and images, with the handset's 3D drawing. The objects a pending
 * render uses are kept in the reference array until the flush, so none is collected while
 * the engine still refers to it.
 */
public class ExtensionGraphics extends Graphics implements Graphics3D {
    /** Room a single drawing call may add: a figure, its action table, 16 textures, a sphere map. */
    private static final int MOST_REFERENCES_PER_CALL = 19;

    /** The 3D drawing record; 0 until the first 3D call. */
    private int _nId;
    private Object[] references = new Object[MOST_REFERENCES_PER_CALL * 2];
    private int referenceCount;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    ExtensionGraphics(int image, int width, int height) {
        super(image, width, height);
    }

    ExtensionGraphics(Image image) {
        super(image);
    }

    public synchronized void drawFigure(Figure figure, int x, int y, FigureLayout layout, Effect3D effect) {
        check(figure, layout, effect);
        nativeDrawFigure(figure, x + _nOriginOffsetX, y + _nOriginOffsetY, clipX(), clipY(), _nClipW, _nClipH,
                layout, effect);
        clearReferences();
    }

    public synchronized void renderFigure(Figure figure, int x, int y, FigureLayout layout, Effect3D effect) {
        check(figure, layout, effect);
        reserve();
        nativeRenderFigure(figure, x + _nOriginOffsetX, y + _nOriginOffsetY, clipX(), clipY(), _nClipW, _nClipH,
                layout, effect);
        referenceCount += nativeAppend_for_figure(figure, effect, references, referenceCount);
    }

    public synchronized void flush() {
        if (_nId == 0) {
            return;
        }
        nativeFlush();
        clearReferences();
    }

    public synchronized void renderPrimitives(Texture texture, int x, int y, FigureLayout layout, Effect3D effect,
            int command, int numPrimitives, int[] vertexCoords, int[] normals, int[] textureCoords, int[] colors) {
        check(this, layout, effect);
        reserve();
        nativeRenderPrimitives(texture, x + _nOriginOffsetX, y + _nOriginOffsetY, clipX(), clipY(), _nClipW,
                _nClipH, layout, effect, command, numPrimitives, vertexCoords, normals, textureCoords, colors);
        referenceCount += nativeAppend_for_prim(texture, effect, references, referenceCount);
    }

    public synchronized int drawCommandList(Texture[] textures, int x, int y, FigureLayout layout, Effect3D effect,
            int[] commands) {
        check(this, layout, effect);
        reserve();
        int result = nativeDrawCommandList(textures, x + _nOriginOffsetX, y + _nOriginOffsetY, clipX(), clipY(),
                _nClipW, _nClipH, layout, effect, commands);
        referenceCount += nativeAppend_for_cmdlst(textures, effect, references, referenceCount);
        return result;
    }

    public int drawCommandList(Texture texture, int x, int y, FigureLayout layout, Effect3D effect, int[] commands) {
        return drawCommandList(texture == null ? null : new Texture[] {texture}, x, y, layout, effect, commands);
    }

    private int clipX() {
        return _nClipX + _nOriginOffsetX;
    }

    private int clipY() {
        return _nClipY + _nOriginOffsetY;
    }

    private void check(Object figure, FigureLayout layout, Effect3D effect) {
        if (figure == null || layout == null || effect == null) {
            throw new NullPointerException();
        }
        if (_nId == 0) {
            nativeCreate();
        }
    }

    /** Room for what one more drawing call may append. */
    private void reserve() {
        if (references.length - referenceCount >= MOST_REFERENCES_PER_CALL) {
            return;
        }
        Object[] larger = new Object[references.length * 2];
        System.arraycopy(references, 0, larger, 0, referenceCount);
        references = larger;
    }

    private void clearReferences() {
        for (int i = 0; i < referenceCount; i++) {
            references[i] = null;
        }
        referenceCount = 0;
    }

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private native void nativeCreate();

    private native void nativeDrawFigure(Figure figure, int x, int y, int clipX, int clipY, int clipWidth,
            int clipHeight, FigureLayout layout, Effect3D effect);

    private native void nativeRenderFigure(Figure figure, int x, int y, int clipX, int clipY, int clipWidth,
            int clipHeight, FigureLayout layout, Effect3D effect);

    private native void nativeFlush();

    private native void nativeRenderPrimitives(Texture texture, int x, int y, int clipX, int clipY, int clipWidth,
            int clipHeight, FigureLayout layout, Effect3D effect, int command, int count, int[] vertices,
            int[] normals, int[] textureCoords, int[] colors);

    private native int nativeDrawCommandList(Texture[] textures, int x, int y, int clipX, int clipY, int clipWidth,
            int clipHeight, FigureLayout layout, Effect3D effect, int[] commands);

    private static native int nativeAppend_for_figure(Figure figure, Effect3D effect, Object[] references, int count);

    private static native int nativeAppend_for_cmdlst(Texture[] textures, Effect3D effect, Object[] references,
            int count);

    private static native int nativeAppend_for_prim(Texture texture, Effect3D effect, Object[] references, int count);
}
