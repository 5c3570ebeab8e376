package javax.microedition.lcdui.game;

import com.ombrel.micro.lcdui.LcduiAccess;
import javax.microedition.lcdui.Canvas;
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
    private int heldKeys;
    private int latchedKeys;

    static {
        initializeStaticValues();
    }

    protected GameCanvas(boolean suppressKeyEvents) {
        m_GfxContextID = createGraphicsContext();
        initializeGameCanvas(this, suppressKeyEvents);
        offScreen = Image.createImage(m_OffScreenW, m_OffScreenH);
        LcduiAccess.get().setKeyObserver(this, new LcduiAccess.KeyObserver() {
            public boolean keyEvent(int kind, int keyCode) {
                return gameKey(kind, keyCode);
            }
        });
    }

    protected Graphics getGraphics() {
        Graphics g = offScreen.getGraphics();
        nativeSetGameScreen(g);
        return g;
    }

    public int getKeyStates() {
        synchronized (this) {
            int states = heldKeys | latchedKeys;
            latchedKeys = 0;
            return states;
        }
    }

    public void paint(Graphics g) {
        g.drawImage(offScreen, 0, 0, Graphics.TOP | Graphics.LEFT);
    }

    public void flushGraphics(int x, int y, int width, int height) {
        if (width < 1 || height < 1 || !LcduiAccess.get().mayFlush(this)) {
            return;
        }
        nativeFlushGraphics(x, y, width, height, _heightOf(), m_GfxContextID, getOffScreenID(offScreen), true, false);
        LcduiAccess.get().afterFlush(this);
    }

    public void flushGraphics() {
        if (!LcduiAccess.get().mayFlush(this)) {
            return;
        }
        nativeFlushGraphics(0, 0, m_OffScreenW, m_OffScreenH, _heightOf(), m_GfxContextID, getOffScreenID(offScreen), false, false);
        LcduiAccess.get().afterFlush(this);
    }

    private int _heightOf() {
        return LcduiAccess.get().canvasHeight(this);
    }

    /** Key states follow every key; game keys reach keyPressed unless suppressed. */
    private boolean gameKey(int kind, int keyCode) {
        int action;
        try {
            action = getGameAction(keyCode);
        } catch (IllegalArgumentException e) {
            return false;
        }
        if (action == 0) {
            return false;
        }
        int bit = 1 << action;
        synchronized (this) {
            if (kind == 0) {
                heldKeys |= bit;
                latchedKeys |= bit;
            } else if (kind == 1) {
                heldKeys &= ~bit;
            }
        }
        return m_bSuppressGameKey;
    }

    private static native void initializeStaticValues();

    private static native int createGraphicsContext();

    private native void initializeGameCanvas(GameCanvas gc, boolean suppressKeys);

    private native void nativeFlushGraphics(int x, int y, int w, int h, int canvasHeight, int graphics, int image,
            boolean region, boolean atPosition);

    private native void nativeSetGameScreen(Graphics g);

    private native int getOffScreenID(Image img);
}
