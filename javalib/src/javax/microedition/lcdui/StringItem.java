package javax.microedition.lcdui;

/** Text in a form: plain, as a hyperlink (underlined) or as a button (framed). */
public class StringItem extends Item {
    private static final int BUTTON_PAD = 3;

    private String text;
    private Font font;
    private final int appearanceMode;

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

    private int pad() {
        return appearanceMode == BUTTON ? BUTTON_PAD : 0;
    }

    private int maxTextWidth() {
        return Display.screenWidth() - 2 * Form.MARGIN - 2 * pad();
    }

    int contentWidth() {
        if (text == null || text.length() == 0) {
            return appearanceMode == BUTTON ? 2 * pad() : 0;
        }
        return TextLines.width(getFont(), text, maxTextWidth()) + 2 * pad();
    }

    int contentHeight(int width) {
        if (text == null || text.length() == 0) {
            return appearanceMode == BUTTON ? 2 * pad() : 0;
        }
        return TextLines.height(getFont(), text, Math.max(1, width - 2 * pad())) + 2 * pad();
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        Font f = getFont();
        int p = pad();
        g.setColor(0x000000);
        if (appearanceMode == BUTTON) {
            g.drawRect(x, y, w - 1, h - 1);
            g.setColor(0x808080);
            g.drawLine(x + 1, y + h - 2, x + w - 2, y + h - 2);
            g.drawLine(x + w - 2, y + 1, x + w - 2, y + h - 2);
            g.setColor(0x000000);
        }
        if (text != null) {
            String[] lines = TextLines.lines(f, text, Math.max(1, w - 2 * p));
            g.setFont(f);
            for (int i = 0; i < lines.length; ++i) {
                int ly = y + p + i * f.getHeight();
                g.drawString(lines[i], x + p, ly, Graphics.TOP | Graphics.LEFT);
                if (appearanceMode == HYPERLINK) {
                    int lw = f.stringWidth(lines[i]);
                    g.drawLine(x + p, ly + f.getHeight() - 1, x + p + lw - 1, ly + f.getHeight() - 1);
                }
            }
        }
        if (focused) {
            paintFocusFrame(g, x + p, y + p, w - 2 * p, h - 2 * p);
        }
    }

    /** How many characters of text from start fit the width in the font (its handle). */
    static native int nativeGetDrawableCount(int font, String text, int start, int width);
}
