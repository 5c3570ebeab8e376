package javax.microedition.lcdui;

/**
 * Text in a form: plain, or as a hyperlink or a button, which the toolkit's button shows
 * and drives (a raised frame, the dotted focus frame round the text, pressed while held).
 */
public class StringItem extends Item {
    private String text;
    private Font font;
    private final int appearanceMode;
    /** The toolkit button of a BUTTON or HYPERLINK item, null for a plain one. */
    private final ButtonView button;

    public StringItem(String label, String text) {
        this(label, text, PLAIN);
    }

    public StringItem(String label, String text, int appearanceMode) {
        super(label);
        if (appearanceMode < PLAIN || appearanceMode > BUTTON) {
            throw new IllegalArgumentException();
        }
        this.text = text;
        this.appearanceMode = appearanceMode;
        button = appearanceMode == PLAIN ? null : new ButtonView();
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        this.text = text;
        changed();
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    public void setFont(Font font) {
        this.font = font;
        changed();
    }

    public Font getFont() {
        return font != null ? font : Font.getDefaultFont();
    }

    public void setPreferredSize(int width, int height) {
        super.setPreferredSize(width, height);
    }

    private int maxTextWidth() {
        return Display.screenWidth() - 2 * Form.MARGIN;
    }

    int contentWidth() {
        if (button != null) {
            return Math.min(button.showing(text, getFont()).getPreferredWidth(), maxTextWidth());
        }
        if (text == null || text.length() == 0) {
            return 0;
        }
        return TextLines.width(getFont(), text, maxTextWidth());
    }

    int contentHeight(int width) {
        if (button != null) {
            return button.showing(text, getFont()).getPreferredHeightWithRespectToWidth(width);
        }
        if (text == null || text.length() == 0) {
            return 0;
        }
        return TextLines.height(getFont(), text, Math.max(1, width));
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (button != null) {
            button.showing(text, getFont());
            button.paint(g, x, y, w, h, focused);
            return;
        }
        Font f = getFont();
        g.setColor(0x000000);
        if (text != null) {
            String[] lines = TextLines.lines(f, text, Math.max(1, w));
            g.setFont(f);
            for (int i = 0; i < lines.length; ++i) {
                g.drawString(lines[i], x, y + i * f.getHeight(), Graphics.TOP | Graphics.LEFT);
            }
        }
        if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }

    /** The select key and the pointer go to the button, whose push runs the default command. */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (button == null) {
            return super.keyEvent(kind, keyCode, action);
        }
        button.showing(text, getFont());
        return buttonAnswer(button.key(kind, action));
    }

    void pointerEvent(int kind, int x, int y, int w, int h) {
        if (button == null || !isFocusable()) {
            super.pointerEvent(kind, x, y, w, h);
            return;
        }
        button.showing(text, getFont());
        buttonAnswer(button.pointer(kind, x, y, w, h));
    }

    void focusLost() {
        if (button != null) {
            button.focusLost();
        }
    }

    /** How many characters of text from start fit the width in the font (its handle). */
    static native int nativeGetDrawableCount(int font, String text, int start, int width);
}
