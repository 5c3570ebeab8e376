package javax.microedition.lcdui.game;

import com.ombrel.micro.lcdui.LcduiAccess;
import java.lang.ref.WeakReference;
import java.util.Vector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * A canvas with an off-screen buffer of the screen's size that the application draws
 * into at any time and flushes onto the LCD, and game key states that can be polled.
 */
public abstract class GameCanvas extends Canvas {
    public static final int UP_PRESSED = 1 << Canvas.UP;
    public static final int DOWN_PRESSED = 1 << Canvas.DOWN;
    public static final int LEFT_PRESSED = 1 << Canvas.LEFT;
    public static final int RIGHT_PRESSED = 1 << Canvas.RIGHT;
    public static final int FIRE_PRESSED = 1 << Canvas.FIRE;
    public static final int GAME_A_PRESSED = 1 << Canvas.GAME_A;
    public static final int GAME_B_PRESSED = 1 << Canvas.GAME_B;
    public static final int GAME_C_PRESSED = 1 << Canvas.GAME_C;
    public static final int GAME_D_PRESSED = 1 << Canvas.GAME_D;

    // Read and written by the natives.
    int m_GfxContextID;
    boolean m_bSuppressGameKey;
    int m_OffScreenW;
    int m_OffScreenH;

    private final Image offScreen;
    /** Weak references to the Graphics handed out over the buffer, which follow it when it is made anew. */
    private final Vector bufferGraphics = new Vector();
    /** Held while the buffer is drawn onto the screen or made anew. */
    private final Object bufferLock = new Object();
    private int rotationsSeen;

    static {
        initializeStaticValues();
    }

    protected GameCanvas(boolean suppressKeyEvents) {
        LcduiAccess access = LcduiAccess.get();
        rotationsSeen = access.rotations();
        m_GfxContextID = createGraphicsContext();
        initializeGameCanvas(this, suppressKeyEvents);
        offScreen = Image.createImage(m_OffScreenW, m_OffScreenH);
        access.setKeyObserver(this, new LcduiAccess.KeyObserver() {
            public boolean keyEvent(int kind, int keyCode) {
                return m_bSuppressGameKey && isGameKey(keyCode);
            }
        });
        // Keys pressed while another screen was shown are not the game's.
        access.setShownObserver(this, new Runnable() {
            public void run() {
                nativeClearKeyStates();
            }
        });
    }

    protected Graphics getGraphics() {
        synchronized (bufferLock) {
            Graphics g = offScreen.getGraphics();
            nativeSetGameScreen(g);
            for (int i = bufferGraphics.size() - 1; i >= 0; --i) {
                if (((WeakReference) bufferGraphics.elementAt(i)).get() == null) {
                    bufferGraphics.removeElementAt(i);
                }
            }
            bufferGraphics.addElement(new WeakReference(g));
            return g;
        }
    }

    /** The game keys down now or pressed since the last call; 0 while the canvas is not shown. */
    public int getKeyStates() {
        if (!isShown()) {
            return 0;
        }
        return nativeGetKeyStates();
    }

    public void paint(Graphics g) {
        synchronized (bufferLock) {
            g.drawImage(offScreen, 0, 0, Graphics.TOP | Graphics.LEFT);
        }
    }

    public void flushGraphics(int x, int y, int width, int height) {
        if (width < 1 || height < 1 || !LcduiAccess.get().mayFlush(this)) {
            return;
        }
        synchronized (bufferLock) {
            followRotation();
            nativeFlushGraphics(x, y, width, height, _heightOf(), m_GfxContextID, getOffScreenID(offScreen), true, false);
        }
        LcduiAccess.get().afterFlush(this);
    }

    public void flushGraphics() {
        if (!LcduiAccess.get().mayFlush(this)) {
            return;
        }
        synchronized (bufferLock) {
            followRotation();
            nativeFlushGraphics(0, 0, m_OffScreenW, m_OffScreenH, _heightOf(), m_GfxContextID, getOffScreenID(offScreen), false, false);
        }
        LcduiAccess.get().afterFlush(this);
    }

    private int _heightOf() {
        return LcduiAccess.get().canvasHeight(this);
    }

    private boolean isGameKey(int keyCode) {
        try {
            return getGameAction(keyCode) != 0;
        } catch (IllegalArgumentException e) {
            return false;
        }
    }

    /**
     * After a screen rotation: the buffer takes the new layout's size and keeps what it
     * showed, the Graphics handed out draw on the new buffer with their state kept, and the
     * flush draws into the new layout's virtual screen. Done on the flushing thread, which
     * is the one that draws, so that no drawing meets the old buffer once it is freed.
     */
    private void followRotation() {
        int rotations = LcduiAccess.get().rotations();
        if (rotations == rotationsSeen) {
            return;
        }
        rotationsSeen = rotations;
        int oldWidth = m_OffScreenW, oldHeight = m_OffScreenH;
        int handle = nativeChangeOffScreen(offScreen);
        nativeUpdataOffScreen(offScreen, handle);
        for (int i = bufferGraphics.size() - 1; i >= 0; --i) {
            Graphics g = (Graphics) ((WeakReference) bufferGraphics.elementAt(i)).get();
            if (g == null) {
                bufferGraphics.removeElementAt(i);
            } else {
                moveGraphics(g, handle, oldWidth, oldHeight);
            }
        }
        m_GfxContextID = createGraphicsContext();
    }

    /** A clip over the whole old buffer covers the whole new one; any other clip stays. */
    private void moveGraphics(Graphics g, int handle, int oldWidth, int oldHeight) {
        int tx = g.getTranslateX(), ty = g.getTranslateY();
        int cx = g.getClipX() + tx, cy = g.getClipY() + ty, cw = g.getClipWidth(), ch = g.getClipHeight();
        int color = g.getColor(), stroke = g.getStrokeStyle();
        Font font = g.getFont();
        boolean whole = cx <= 0 && cy <= 0 && cx + cw >= oldWidth && cy + ch >= oldHeight;
        // The new context starts untranslated, with its upper clip over the new buffer.
        g.translate(-tx, -ty);
        nativeUpdataGraphics(g, handle);
        if (whole) {
            g.setClip(0, 0, m_OffScreenW, m_OffScreenH);
        } else {
            g.setClip(cx, cy, cw, ch);
        }
        g.setColor(color);
        g.setStrokeStyle(stroke);
        g.setFont(font);
        g.translate(tx, ty);
    }

    private static native void initializeStaticValues();

    private static native int createGraphicsContext();

    private native void initializeGameCanvas(GameCanvas gc, boolean suppressKeys);

    private native void nativeFlushGraphics(int x, int y, int w, int h, int canvasHeight, int graphics, int image,
            boolean region, boolean atPosition);

    private native void nativeSetGameScreen(Graphics g);

    private native int getOffScreenID(Image img);

    private native int nativeGetKeyStates();

    private native void nativeClearKeyStates();

    private native int nativeChangeOffScreen(Image img);

    private native void nativeUpdataOffScreen(Image img, int handle);

    private native void nativeUpdataGraphics(Graphics g, int handle);
}
