package javax.microedition.lcdui;

/**
 * A low-level screen: the application paints it and takes keys and pointer events.
 * Repaint requests are merged into one rectangle and served on the UI event thread,
 * or at once by serviceRepaints.
 */
public abstract class Canvas extends Displayable {
    public static final int UP = 1;
    public static final int DOWN = 6;
    public static final int LEFT = 2;
    public static final int RIGHT = 5;
    public static final int FIRE = 8;
    public static final int GAME_A = 9;
    public static final int GAME_B = 10;
    public static final int GAME_C = 11;
    public static final int GAME_D = 12;
    public static final int KEY_NUM0 = 48;
    public static final int KEY_NUM1 = 49;
    public static final int KEY_NUM2 = 50;
    public static final int KEY_NUM3 = 51;
    public static final int KEY_NUM4 = 52;
    public static final int KEY_NUM5 = 53;
    public static final int KEY_NUM6 = 54;
    public static final int KEY_NUM7 = 55;
    public static final int KEY_NUM8 = 56;
    public static final int KEY_NUM9 = 57;
    public static final int KEY_STAR = 42;
    public static final int KEY_POUND = 35;

    static final int SOFT1 = -21;
    static final int SOFT2 = -22;

    // The canvas height the GameCanvas flush measures its offset from.
    int _height;

    private Graphics screenGraphics;
    private boolean repaintPending;
    private int repaintX1, repaintY1, repaintX2, repaintY2;
    private boolean pointerDown;
    private int lastWidth = -1, lastHeight = -1;

    com.ombrel.micro.lcdui.LcduiAccess.KeyObserver keyObserver;
    Runnable shownObserver;

    static {
        nativeInitGameAction();
        com.ombrel.micro.lcdui.LcduiAccess.install(new LcduiAccessImpl());
    }

    protected Canvas() {
        nativeUpdateScreenProperty();
        _height = nativeGetHeightForMode(false);
        lastWidth = nativeGetWidth();
        lastHeight = _height;
    }

    public boolean isDoubleBuffered() {
        return true;
    }

    public boolean hasPointerEvents() {
        return true;
    }

    public boolean hasPointerMotionEvents() {
        return true;
    }

    public boolean hasRepeatEvents() {
        return true;
    }

    public int getKeyCode(int gameAction) {
        if (gameAction < UP || gameAction > GAME_D || gameAction == 3 || gameAction == 4 || gameAction == 7) {
            throw new IllegalArgumentException();
        }
        return nativeGetKeyCode(gameAction);
    }

    public String getKeyName(int keyCode) {
        String name = nativeGetKeyName(keyCode);
        if (name == null) {
            throw new IllegalArgumentException();
        }
        return name;
    }

    public int getGameAction(int keyCode) {
        int action = nativeGetGameAction(keyCode);
        if (action < 0) {
            throw new IllegalArgumentException();
        }
        return action;
    }

    public void setFullScreenMode(boolean mode) {
        if (mode == fullScreen) {
            return;
        }
        fullScreen = mode;
        if (isShown()) {
            display.callInUiThread(Display.LAYOUT_CHANGED);
        }
    }

    public int getWidth() {
        if (isShown()) {
            nativeUpdateScreenProperty();
        }
        return nativeGetWidth();
    }

    /**
     * Shown: the display's height now. Not shown yet: the height the canvas will have in its
     * own mode, so that a game laid out in its constructor after setFullScreenMode(true)
     * gets the full screen; when it is shown at another size than it last heard of, it
     * hears sizeChanged.
     */
    public int getHeight() {
        if (isShown()) {
            nativeUpdateScreenProperty();
            return nativeGetHeight();
        }
        int height = nativeGetHeightForMode(fullScreen);
        lastHeight = height;
        return height;
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void pointerPressed(int x, int y) {
    }

    protected void pointerReleased(int x, int y) {
    }

    protected void pointerDragged(int x, int y) {
    }

    public final void repaint(int x, int y, int width, int height) {
        if (width <= 0 || height <= 0) {
            return;
        }
        boolean post;
        synchronized (this) {
            post = !repaintPending;
            if (post) {
                repaintX1 = x;
                repaintY1 = y;
                repaintX2 = x + width;
                repaintY2 = y + height;
                repaintPending = true;
            } else {
                repaintX1 = Math.min(repaintX1, x);
                repaintY1 = Math.min(repaintY1, y);
                repaintX2 = Math.max(repaintX2, x + width);
                repaintY2 = Math.max(repaintY2, y + height);
            }
        }
        if (post && isShown()) {
            UiEventHandler.nativePostRepaintEvent(true);
        }
    }

    public final void repaint() {
        repaint(0, 0, getWidth(), getHeight());
    }

    public final void serviceRepaints() {
        Display d = display;
        if (d != null && isShown()) {
            d.serviceRepaintsOf(this);
        }
    }

    protected void showNotify() {
    }

    protected void hideNotify() {
    }

    protected abstract void paint(Graphics g);

    protected void sizeChanged(int w, int h) {
    }

    /** Paints the pending repaint rectangle, if any; true when something was painted. */
    boolean paintPending() {
        if (isMenuOpen() || screenOccupied()) {
            return false;  // painted when the menu closes or the display comes back
        }
        int x, y, w, h;
        synchronized (this) {
            if (!repaintPending) {
                return false;
            }
            repaintPending = false;
            x = repaintX1;
            y = repaintY1;
            w = repaintX2 - repaintX1;
            h = repaintY2 - repaintY1;
        }
        paintScreen(x, y, w, h);
        return true;
    }

    void paintScreen(int x, int y, int w, int h) {
        if (screenOccupied()) {
            return;
        }
        int width = getWidth();
        int height = getHeight();
        _height = height;
        if (screenGraphics == null || screenGraphics.WIDTH != width || screenGraphics.HEIGHT != height) {
            screenGraphics = new ExtensionGraphics(0, width, height);
        }
        Graphics g = screenGraphics;
        g.reset();
        g.clipRect(x, y, w, h);
        OnScreenGraphics.nativeStartDraw();
        try {
            paint(g);
        } finally {
            OnScreenGraphics.nativeEndDraw(true);
        }
    }

    /** The open command menu instead of the canvas' own picture. */
    void paintMenuScreen() {
        if (screenOccupied()) {
            return;
        }
        int width = getWidth();
        int height = getHeight();
        if (screenGraphics == null || screenGraphics.WIDTH != width || screenGraphics.HEIGHT != height) {
            screenGraphics = new ExtensionGraphics(0, width, height);
        }
        Graphics g = screenGraphics;
        g.reset();
        OnScreenGraphics.nativeStartDraw();
        try {
            paintMenu(g, width, height);
        } finally {
            OnScreenGraphics.nativeEndDraw(true);
        }
    }

    void showNotifyInternal() {
        if (shownObserver != null) {
            shownObserver.run();
        }
        checkSize();
        showNotify();
        repaint();
    }

    void hideNotifyInternal() {
        synchronized (this) {
            repaintPending = false;
        }
        hideNotify();
    }

    /** After a layout change: sizeChanged with the new size, then a whole repaint. */
    void checkSize() {
        int w = getWidth();
        int h = getHeight();
        if (lastWidth >= 0 && (w != lastWidth || h != lastHeight)) {
            sizeChanged(w, h);
        }
        lastWidth = w;
        lastHeight = h;
    }

    void keyEvent(int kind, int keyCode) {
        if (keyObserver != null && keyObserver.keyEvent(kind, keyCode)) {
            return;
        }
        if (kind == 0) {
            keyPressed(keyCode);
        } else if (kind == 1) {
            keyReleased(keyCode);
        } else if (kind == 2) {
            keyRepeated(keyCode);
        }
    }

    void pointerEvent(int kind, int x, int y) {
        if (kind == 0) {
            pointerDown = true;
            pointerPressed(x, y);
        } else if (kind == 1) {
            pointerDown = false;
            pointerReleased(x, y);
        } else if (kind == 3 && pointerDown) {
            pointerDragged(x, y);
        }
    }

    static native void setDisplayInfo(int width, int height, int softKeys);

    static native int nativeGetWidth();

    private static native int nativeGetHeightForMode(boolean fullScreen);

    static native int nativeGetHeight();

    static native int nativeUpdateScreenProperty();

    static native void nativeInitGameAction();

    static native int nativeGetGameAction(int keyCode);

    static native int nativeGetKeyCode(int gameAction);

    static native String nativeGetKeyName(int keyCode);
}
