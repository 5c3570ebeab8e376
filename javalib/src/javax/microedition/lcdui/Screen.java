package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexTitle;

/**
 * The high-level screens (forms, lists, text boxes, alerts). A screen paints itself
 * onto the LCD: a white background, the toolkit's title (one centred line with an
 * underline), the toolkit's ticker in its frame below it, then the screen's own body,
 * which scrolls.
 */
public abstract class Screen extends Displayable {
    private Graphics screenGraphics;
    private final Object headerLock = new Object();
    private WexTitle wexTitle;
    private String wexTitleText;
    private final TickerView tickerView = new TickerView();
    /** How far the body is scrolled up. */
    int scrollY;

    Screen() {
    }

    static int action(int keyCode) {
        return Math.max(0, Canvas.nativeGetGameAction(keyCode));
    }

    /** The toolkit title showing the text. */
    private WexTitle title(String text) {
        synchronized (headerLock) {
            if (wexTitle == null) {
                wexTitle = new WexTitle(0);
                wexTitle.setFont(Item.font()._nId);
                wexTitle.setAlignmentX(WexComponent.ALIGN_X_CENTER);
            }
            if (!text.equals(wexTitleText)) {
                wexTitle.setText(text);
                wexTitleText = text;
            }
            return wexTitle;
        }
    }

    int titleHeight() {
        String t = getTitle();
        return t == null ? 0 : title(t).getPreferredHeight();
    }

    int tickerHeight() {
        Ticker t = getTicker();
        return t == null ? 0 : tickerView.sync(t).getPreferredHeight();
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

    /** The title and the ticker, through their toolkit components; answers their height. */
    private int paintHeader(Graphics g, int width) {
        int top = 0;
        String title = getTitle();
        if (title != null) {
            int h = titleHeight();
            ToolkitPaint.paint(title(title), g, 0, 0, width, h);
            top = h;
        }
        Ticker ticker = getTicker();
        if (ticker != null) {
            int h = tickerHeight();
            ToolkitPaint.paint(tickerView.sync(ticker), g, 0, top, width, h);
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
        bodyKey(kind, keyCode, action(keyCode));
    }

    void bodyKey(int kind, int keyCode, int action) {
    }

    /**
     * A pointer event on the LCD (kind 0 pressed, 1 released, 3 moved). Taps on the
     * soft-key bar arrive as soft keys; the body gets the rest below the header, with y
     * relative to the body's top, unscrolled.
     */
    void pointerEvent(int kind, int x, int y) {
        bodyPointer(kind, x, y - headerHeight());
    }

    void bodyPointer(int kind, int x, int y) {
    }

    static native void nativeSystemExit();
}
