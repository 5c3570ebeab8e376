package javax.microedition.lcdui;

/**
 * The high-level screens (forms, lists, text boxes, alerts). A screen paints itself
 * onto the LCD: a white background, the title on one line with an underline, the
 * ticker in a frame below it, then the screen's own body, which scrolls.
 */
public abstract class Screen extends Displayable {
    private Graphics screenGraphics;
    /** How far the body is scrolled up. */
    int scrollY;

    Screen() {
    }

    static int action(int keyCode) {
        return Math.max(0, Canvas.nativeGetGameAction(keyCode));
    }

    int titleHeight() {
        String t = getTitle();
        return t == null ? 0 : Item.font().getHeight() + 3;
    }

    int tickerHeight() {
        return getTicker() == null ? 0 : Item.font().getHeight() + 4;
    }

    int headerHeight() {
        return titleHeight() + tickerHeight();
    }

    /** Height of the body area below the header. */
    int bodyHeight() {
        return Display.screenHeight() - headerHeight();
    }

    void paintScreen(int x, int y, int w, int h) {
        paint(x, y, w, h, true);
    }

    /** A ticker step: the ticker's strip alone, with what lies over it, but not the body. */
    void paintTicker() {
        paint(0, titleHeight(), Display.screenWidth(), tickerHeight(), false);
    }

    /** Whether the ticker lies in the header this class paints (a ticker step may paint it alone). */
    boolean paintsOwnHeader() {
        return true;
    }

    void tickerStepped() {
        Display d = display;
        if (d != null && isShown()) {
            d.callInUiThread(paintsOwnHeader() ? Display.REPAINT_TICKER : Display.REPAINT_SCREEN);
        }
    }

    private void paint(int x, int y, int w, int h, boolean body) {
        if (screenOccupied()) {
            return;
        }
        // The whole displayable: Form's getWidth and getHeight answer its item area.
        int width = Display.screenWidth();
        int height = Display.screenHeight();
        if (screenGraphics == null || screenGraphics.WIDTH != width || screenGraphics.HEIGHT != height) {
            screenGraphics = new Graphics(0, width, height);
        }
        Graphics g = screenGraphics;
        g.reset();
        g.clipRect(x, y, w, h);
        OnScreenGraphics.nativeStartDraw();
        try {
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, width, height);
            if (body) {
                paintContent(g, width, height);
            } else {
                paintHeader(g, width);
            }
            g.setClip(x, y, w, h);
            paintOverlay(g, width, height);
            paintMenu(g, width, height);
        } finally {
            OnScreenGraphics.nativeEndDraw(true);
        }
    }

    /** The title line (text centred, underline on its last row) and the ticker. */
    private int paintHeader(Graphics g, int width) {
        Font f = Item.font();
        int top = 0;
        String title = getTitle();
        if (title != null) {
            int h = titleHeight();
            g.setColor(0x000000);
            g.drawLine(0, h - 1, width - 1, h - 1);
            g.setFont(f);
            int tw = f.stringWidth(title);
            int tx = tw > width - 2 ? 1 : 1 + (width - 2 - tw) / 2;
            g.drawString(title, tx, 1, Graphics.TOP | Graphics.LEFT);
            top = h;
        }
        Ticker ticker = getTicker();
        if (ticker != null) {
            int h = tickerHeight();
            g.setColor(0x000000);
            g.drawRect(0, top, width - 1, h - 1);
            g.clipRect(2, top + 2, width - 4, h - 4);
            g.setFont(f);
            g.drawString(ticker.getString(), 2 + ticker.offset(width - 4), top + 2, Graphics.TOP | Graphics.LEFT);
            g.setClip(0, 0, width, Display.screenHeight());
            top += h;
        }
        return top;
    }

    /** Everything below the overlay and the menu: the header and the scrolled body. */
    void paintContent(Graphics g, int width, int height) {
        int top = paintHeader(g, width);
        g.clipRect(0, top, width, height - top);
        paintBody(g, top, width, height - top);
    }

    abstract void paintBody(Graphics g, int top, int width, int height);

    /** The height of everything the body shows, scrolled or not. */
    int bodyContentHeight() {
        return 0;
    }

    /** Up while the body is scrolled, down while it goes on below the screen. */
    void showArrows() {
        int below = bodyContentHeight() - bodyHeight() - scrollY;
        Displayable._setFocusState(0);
        Displayable._setScrollState((scrollY > 0 ? 1 : 0) | (below > 0 ? 2 : 0));
    }

    /** What lies over the body, such as an open pop-up choice. */
    void paintOverlay(Graphics g, int width, int height) {
    }

    /** Something shown changed: paint the screen again when it is shown. */
    void contentsChanged() {
        Display d = display;
        if (d != null && isShown()) {
            d.callInUiThread(Display.REPAINT_SCREEN);
        }
    }

    void itemCommandsChanged(Item item) {
    }

    void headerChanged() {
        contentsChanged();
    }

    void showNotifyInternal() {
        Ticker t = getTicker();
        if (t != null) {
            t.start(this);
        }
    }

    void hideNotifyInternal() {
        Ticker t = getTicker();
        if (t != null) {
            t.stop(this);
        }
    }

    void keyEvent(int kind, int keyCode) {
        if (menuKey(kind, keyCode)) {
            return;
        }
        bodyKey(kind, keyCode, action(keyCode));
    }

    void bodyKey(int kind, int keyCode, int action) {
    }

    /**
     * A pointer event on the LCD (kind 0 pressed, 1 released, 3 moved). Taps on the
     * soft-key bar arrive as soft keys; the body gets the rest below the header, with y
     * relative to the body's top, unscrolled. An open command menu takes no pointer.
     */
    void pointerEvent(int kind, int x, int y) {
        if (isMenuOpen()) {
            return;
        }
        bodyPointer(kind, x, y - headerHeight());
    }

    void bodyPointer(int kind, int x, int y) {
    }

    static native void nativeSystemExit();
}
