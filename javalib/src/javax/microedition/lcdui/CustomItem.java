package javax.microedition.lcdui;

/**
 * An item that the application draws and that takes keys itself. The form asks it to
 * traverse when the focus arrives and again on every up or down key while it keeps
 * the focus, whatever it answered before; when traverse answers false the focus moves
 * on and traverseOut follows.
 */
public abstract class CustomItem extends Item {
    protected static final int TRAVERSE_HORIZONTAL = 1;
    protected static final int TRAVERSE_VERTICAL = 2;
    protected static final int KEY_PRESS = 4;
    protected static final int KEY_RELEASE = 8;
    protected static final int KEY_REPEAT = 0x10;
    protected static final int POINTER_PRESS = 0x20;
    protected static final int POINTER_RELEASE = 0x40;
    protected static final int POINTER_DRAG = 0x80;
    protected static final int NONE = 0;

    private boolean traversing;
    private final int[] visibleRect = new int[4];
    private int lastWidth = -1;
    private int lastHeight = -1;

    protected CustomItem(String label) {
        super(label);
    }

    public int getGameAction(int keyCode) {
        int action = Canvas.nativeGetGameAction(keyCode);
        if (action < 0) {
            throw new IllegalArgumentException();
        }
        return action;
    }

    protected final int getInteractionModes() {
        return TRAVERSE_VERTICAL | KEY_PRESS | KEY_RELEASE | KEY_REPEAT | POINTER_PRESS | POINTER_RELEASE | POINTER_DRAG;
    }

    protected abstract int getMinContentWidth();

    protected abstract int getMinContentHeight();

    protected abstract int getPrefContentWidth(int height);

    protected abstract int getPrefContentHeight(int width);

    protected void sizeChanged(int w, int h) {
    }

    protected final void invalidate() {
        changed();
    }

    protected abstract void paint(Graphics g, int w, int h);

    protected final void repaint() {
        if (owner != null) {
            owner.contentsChanged();
        }
    }

    protected final void repaint(int x, int y, int w, int h) {
        repaint();
    }

    protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] visRect_inout) {
        return false;
    }

    protected void traverseOut() {
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
    }

    protected void pointerPressed(int x, int y) {
    }

    protected void pointerReleased(int x, int y) {
    }

    protected void pointerDragged(int x, int y) {
    }

    protected void showNotify() {
    }

    protected void hideNotify() {
    }

    int contentWidth() {
        return getPrefContentWidth(-1);
    }

    int contentHeight(int width) {
        return getPrefContentHeight(width);
    }

    int minContentWidth() {
        return getMinContentWidth();
    }

    int minContentHeight() {
        return getMinContentHeight();
    }

    boolean isFocusable() {
        return true;
    }

    private boolean askTraverse(int direction) {
        Screen s = owner;
        int vw = s instanceof Form ? ((Form) s).getWidth() : Display.screenWidth();
        int vh = s instanceof Form ? ((Form) s).getHeight() : Display.screenHeight();
        visibleRect[0] = 0;
        visibleRect[1] = 0;
        visibleRect[2] = contentWidth();
        visibleRect[3] = contentHeight(contentWidth());
        return traverse(direction, vw, vh, visibleRect);
    }

    void focusGained(int direction) {
        traversing = askTraverse(direction);
    }

    void focusLost() {
        traversing = false;
        traverseOut();
    }

    // Asked again on every key, even after a false: the item may traverse inside now.
    boolean traverse(int direction, int viewHeight) {
        traversing = askTraverse(direction < 0 ? Canvas.UP : Canvas.DOWN);
        return traversing;
    }

    int focusTop(int width) {
        return traversing ? Math.max(0, visibleRect[1]) : 0;
    }

    int focusHeight(int width) {
        return traversing && visibleRect[3] > 0 ? visibleRect[3] : contentHeight(width);
    }

    boolean keyEvent(int kind, int keyCode, int action) {
        if (action == Canvas.UP || action == Canvas.DOWN) {
            return false;  // traversal is the form's
        }
        if (kind == 0) {
            keyPressed(keyCode);
        } else if (kind == 1) {
            keyReleased(keyCode);
        } else if (kind == 2) {
            keyRepeated(keyCode);
        }
        if (action == Canvas.FIRE) {
            super.keyEvent(kind, keyCode, action);
        }
        return true;
    }

    void pointerEvent(int kind, int x, int y, int w, int h) {
        if (kind == 0) {
            pointerPressed(x, y);
        } else if (kind == 3) {
            pointerDragged(x, y);
        } else if (kind == 1) {
            pointerReleased(x, y);
        }
    }

    void shownInForm(boolean shown) {
        if (shown) {
            showNotify();
        } else {
            hideNotify();
        }
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (w != lastWidth || h != lastHeight) {
            lastWidth = w;
            lastHeight = h;
            sizeChanged(w, h);
        }
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.translate(x, y);
        g.clipRect(0, 0, w, h);
        g.setColor(0x000000);
        g.setFont(Font.getDefaultFont());
        g.setStrokeStyle(Graphics.SOLID);
        try {
            paint(g, w, h);
        } finally {
            g.translate(-g.getTranslateX(), -g.getTranslateY());
            g.setClip(cx, cy, cw, ch);
        }
    }
}
