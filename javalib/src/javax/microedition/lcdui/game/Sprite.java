package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * An animated layer: equal frames cut from an image, shown in a frame sequence, drawn
 * under one of eight transforms about a reference pixel, and tested for collisions by
 * its collision rectangle or its opaque pixels.
 */
public class Sprite extends Layer {
    public static final int TRANS_NONE = 0;
    public static final int TRANS_ROT90 = 5;
    public static final int TRANS_ROT180 = 3;
    public static final int TRANS_ROT270 = 6;
    public static final int TRANS_MIRROR = 2;
    public static final int TRANS_MIRROR_ROT90 = 7;
    public static final int TRANS_MIRROR_ROT180 = 1;
    public static final int TRANS_MIRROR_ROT270 = 4;

    // Read and written by the natives: the collision rectangle transformed and as
    // defined, the reference pixel transformed and as defined, the frame grid and the
    // frame sequence (null: every raw frame in order).
    int t_collisionRectX;
    int t_collisionRectY;
    int t_collisionRectW;
    int t_collisionRectH;
    int collisionRectX;
    int collisionRectY;
    int collisionRectW;
    int collisionRectH;
    int m_RefPixelX;
    int m_RefPixelY;
    int dRefX;
    int dRefY;
    int m_FrameCols;
    int m_FrameW;
    int m_FrameH;
    int m_Transform;
    int[] m_Sequence;
    int m_SequenceCount;
    int m_SequenceIndex;

    /** Keeps the frame image, and so its surface, alive while the sprite is. */
    private Image image;
    private int rawFrames;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    public Sprite(Image image) {
        this(image, widthOf(image), image.getHeight());
    }

    public Sprite(Image image, int frameWidth, int frameHeight) {
        super(0, 0);
        checkFrames(image, frameWidth, frameHeight);
        setLayerSize(frameWidth, frameHeight);
        _nId = checkedHandle(nativeCreatePrimitive(this, image, frameWidth, frameHeight));
        takeImage(image, frameWidth, frameHeight);
        m_SequenceCount = rawFrames;
        collisionRectW = t_collisionRectW = frameWidth;
        collisionRectH = t_collisionRectH = frameHeight;
        nativeCalculateTextureUV(_nId, 0, m_FrameCols, m_FrameW, m_FrameH);
    }

    public Sprite(Sprite s) {
        super(s == null ? 0 : s.getWidth(), s == null ? 0 : s.getHeight());
        if (s == null) {
            throw new NullPointerException();
        }
        _nId = checkedHandle(nativeCreatePrimitive(this, s.image, s.m_FrameW, s.m_FrameH));
        takeImage(s.image, s.m_FrameW, s.m_FrameH);
        m_Sequence = s.m_Sequence;
        m_SequenceCount = s.m_SequenceCount;
        m_SequenceIndex = s.m_SequenceIndex;
        m_LayerX = s.m_LayerX;
        m_LayerY = s.m_LayerY;
        m_LayerFlags = s.m_LayerFlags;
        defineReferencePixel(s.dRefX, s.dRefY);
        defineCollisionRectangle(s.collisionRectX, s.collisionRectY, s.collisionRectW, s.collisionRectH);
        setTransform(s.m_Transform);
        m_LayerX = s.m_LayerX;
        m_LayerY = s.m_LayerY;
        setFrame(s.m_SequenceIndex);
    }

    private static int widthOf(Image image) {
        if (image == null) {
            throw new NullPointerException();
        }
        return image.getWidth();
    }

    private static void checkFrames(Image image, int frameWidth, int frameHeight) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (frameWidth < 1 || frameHeight < 1 || image.getWidth() % frameWidth != 0
                || image.getHeight() % frameHeight != 0) {
            throw new IllegalArgumentException();
        }
    }

    private void takeImage(Image image, int frameWidth, int frameHeight) {
        this.image = image;
        m_FrameW = frameWidth;
        m_FrameH = frameHeight;
        m_FrameCols = image.getWidth() / frameWidth;
        rawFrames = m_FrameCols * (image.getHeight() / frameHeight);
    }

    public void defineReferencePixel(int x, int y) {
        nativeDefineReferencePixel(x, y);
    }

    public native void setRefPixelPosition(int x, int y);

    public native int getRefPixelX();

    public native int getRefPixelY();

    public void setFrame(int sequenceIndex) {
        nativeSetFrame(sequenceIndex);
    }

    /** The index in the frame sequence, not the frame number it shows. */
    public final int getFrame() {
        return m_SequenceIndex;
    }

    public int getRawFrameCount() {
        return rawFrames;
    }

    public int getFrameSequenceLength() {
        return m_SequenceCount;
    }

    public native void nextFrame();

    public native void prevFrame();

    public final native void paint(Graphics g);

    public void setFrameSequence(int[] sequence) {
        if (sequence == null) {
            m_Sequence = null;
            m_SequenceCount = rawFrames;
        } else {
            if (sequence.length < 1) {
                throw new IllegalArgumentException();
            }
            int[] copy = new int[sequence.length];
            for (int i = 0; i < sequence.length; ++i) {
                if (sequence[i] < 0 || sequence[i] >= rawFrames) {
                    throw new ArrayIndexOutOfBoundsException();
                }
                copy[i] = sequence[i];
            }
            m_Sequence = copy;
            m_SequenceCount = copy.length;
        }
        nativeSetFrame(0);
    }

    public void setImage(Image img, int frameWidth, int frameHeight) {
        checkFrames(img, frameWidth, frameHeight);
        int oldFrames = rawFrames;
        boolean resized = frameWidth != m_FrameW || frameHeight != m_FrameH;
        int refX = getRefPixelX();
        int refY = getRefPixelY();
        nativeSetTexture(_nId, img, frameWidth, frameHeight);
        takeImage(img, frameWidth, frameHeight);
        if (rawFrames < oldFrames) {
            m_Sequence = null;
            m_SequenceCount = rawFrames;
            m_SequenceIndex = 0;
        } else if (m_Sequence == null) {
            m_SequenceCount = rawFrames;
        }
        if (resized) {
            // The collision rectangle becomes the new frame; the sprite moves so that
            // its reference pixel stays where it was on the screen, whatever the
            // transform makes of the new frame size.
            defineCollisionRectangle(0, 0, frameWidth, frameHeight);
            setRefPixelPosition(refX, refY);
        }
        nativeSetFrame(m_SequenceIndex);
    }

    public void defineCollisionRectangle(int x, int y, int width, int height) {
        nativeDefineCollisionRectangle(x, y, width, height);
    }

    public void setTransform(int transform) {
        nativeSetTransform(transform);
    }

    public final native boolean collidesWith(Sprite s, boolean pixelLevel);

    public final native boolean collidesWith(TiledLayer t, boolean pixelLevel);

    public final native boolean collidesWith(Image image, int x, int y, boolean pixelLevel);

    private native void nativeSetFrame(int sequenceIndex);

    private native void nativeSetTransform(int transform);

    private native void nativeDefineReferencePixel(int x, int y);

    private native void nativeDefineCollisionRectangle(int x, int y, int width, int height);

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private static native int nativeCreatePrimitive(Sprite s, Image image, int frameWidth, int frameHeight);

    private static native void nativeSetTexture(int handle, Image image, int width, int height);

    private static native void nativeSetCollisionRect(int handle, int x, int y, int width, int height);

    private static native void nativeCalculateTextureUV(int handle, int frame, int frameCols, int frameWidth,
            int frameHeight);
}
