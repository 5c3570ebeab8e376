package javax.microedition.lcdui;

import com.ombrel.wex.WexButton;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexKeyEvent;

/**
 * The toolkit button that shows a StringItem or an ImageItem of the BUTTON or HYPERLINK
 * appearance: its raised frame, the dotted focus frame round the content, and the
 * pressed look while the select key or the pointer holds it. The button takes the select
 * key and the pointer itself (and the direction keys while held); its item runs the
 * default command when a press ends on it.
 */
final class ButtonView {
    /** key and pointer answers: not the button's; taken; taken, and a press ended on the button. */
    static final int NOT_TAKEN = -1;
    static final int TAKEN = 0;
    static final int PUSHED = 1;

    private static final int POINTER_PRESSED = 0;
    private static final int POINTER_RELEASED = 1;
    private static final int POINTER_ENTERED = 5;
    private static final int POINTER_LEFT = 6;

    private WexButton button;
    private String text;
    private Font font;
    private Image image;

    private WexButton button() {
        if (button == null) {
            button = new WexButton(0);
            // Smooth: active as soon as focused, so the button takes the keys at once.
            button.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
        }
        return button;
    }

    /** The button showing the text in the font. */
    synchronized WexButton showing(String t, Font f) {
        WexButton b = button();
        if (f != font) {
            b.setFont(f._nId);
            font = f;
        }
        String shown = t == null ? "" : t;
        if (image != null || !shown.equals(text)) {
            b.setText(shown);
            text = shown;
            image = null;
        }
        return b;
    }

    /** The button showing the image (none for null). */
    synchronized WexButton showing(Image img) {
        WexButton b = button();
        if (img != image || text != null) {
            b.setImage(img == null ? WexComponent.INVALID_HANDLE : img._nId);
            image = img;
            text = null;
        }
        return b;
    }

    /** Paints the button as last shown over (x, y, w, h). */
    synchronized void paint(Graphics g, int x, int y, int w, int h, boolean focused) {
        WexButton b = button();
        ToolkitPaint.setFocused(b, focused);
        ToolkitPaint.paint(b, g, x, y, w, h);
    }

    /**
     * A key of the focused item, as the platform gave it (kind 0 pressed, 1 released, 2
     * repeated, 3 clicked) with its game action: the button's class key handler presses on
     * select, releases on its release and holds the direction keys while pressed.
     */
    synchronized int key(int kind, int action) {
        int code = action == Canvas.FIRE ? WexKeyEvent.KEY_SELECT : action == Canvas.UP ? WexKeyEvent.KEY_UP
                : action == Canvas.DOWN ? WexKeyEvent.KEY_DOWN : action == Canvas.LEFT ? WexKeyEvent.KEY_LEFT
                : action == Canvas.RIGHT ? WexKeyEvent.KEY_RIGHT : -1;
        if (code < 0) {
            return NOT_TAKEN;
        }
        WexButton b = button();
        ToolkitPaint.setFocused(b, true);
        boolean held = b.isPressed();
        int consumed = b.processKeyEvent(kind, code, '\0');
        if (code == WexKeyEvent.KEY_SELECT) {
            return held && !b.isPressed() ? PUSHED : TAKEN;
        }
        return consumed == WexKeyEvent.KEEP_FOCUS_NO ? TAKEN : NOT_TAKEN;
    }

    /**
     * A pointer event of the focused item (kind 0 pressed, 1 released, 3 dragged) at a
     * point relative to the content (w by h): a press holds the button, a drag out of it
     * and back lets it go and holds it again, and a release inside it after a press
     * pushes it.
     */
    synchronized int pointer(int kind, int x, int y, int w, int h) {
        WexButton b = button();
        boolean inside = x >= 0 && y >= 0 && x < w && y < h;
        boolean held = b.isPressed();
        if (kind == 0) {
            ToolkitPaint.setFocused(b, true);
            b.processPointerEvent(POINTER_PRESSED, 0, x, y);
        } else if (kind == 3 && inside != held) {
            b.processPointerEvent(inside ? POINTER_ENTERED : POINTER_LEFT, 0, x, y);
        } else if (kind == 1) {
            b.processPointerEvent(POINTER_RELEASED, 0, x, y);
            return held && inside ? PUSHED : TAKEN;
        } else {
            return NOT_TAKEN;
        }
        return TAKEN;
    }

    /** The item lost the focus: a press it held ends without pushing. */
    synchronized void focusLost() {
        if (button != null && button.isPressed()) {
            button.setPressed(false);
        }
    }
}
