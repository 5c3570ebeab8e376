package javax.microedition.lcdui;

import com.ombrel.wex.WexButton;
import com.ombrel.wex.WexComponent;

/**
 * Text in a form: plain, as a hyperlink (underlined) or as a button, which the toolkit's
 * button draws (a raised frame, and the dotted focus frame round the text).
 */
public class StringItem extends Item {
    private String text;
    private Font font;
    private final int appearanceMode;
    /** The toolkit button of a BUTTON item, brought up to the text and font when asked. */
    private WexButton wexButton;
    private String buttonText;
    private Font buttonFont;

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

    private synchronized WexButton button() {
        if (wexButton == null) {
            wexButton = new WexButton(0);
            wexButton.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
        }
        Font f = getFont();
        if (f != buttonFont) {
            wexButton.setFont(f._nId);
            buttonFont = f;
        }
        String t = text == null ? "" : text;
        if (!t.equals(buttonText)) {
            wexButton.setText(t);
            buttonText = t;
        }
        return wexButton;
    }

    private int maxTextWidth() {
        return Display.screenWidth() - 2 * Form.MARGIN;
    }

    int contentWidth() {
        if (appearanceMode == BUTTON) {
            return Math.min(button().getPreferredWidth(), maxTextWidth());
        }
        if (text == null || text.length() == 0) {
            return 0;
        }
        return TextLines.width(getFont(), text, maxTextWidth());
    }

    int contentHeight(int width) {
        if (appearanceMode == BUTTON) {
            return button().getPreferredHeightWithRespectToWidth(width);
        }
        if (text == null || text.length() == 0) {
            return 0;
        }
        return TextLines.height(getFont(), text, Math.max(1, width));
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (appearanceMode == BUTTON) {
            WexButton b = button();
            int state = b.getState();
            if (focused && state < WexComponent.FOCUSED) {
                b.setState(WexComponent.FOCUSED);  // smooth: active at once
            } else if (!focused && state >= WexComponent.FOCUSED) {
                b.setState(WexComponent.ENABLED);
            }
            ToolkitPaint.paint(b, g, x, y, w, h);
            return;
        }
        Font f = getFont();
        g.setColor(0x000000);
        if (text != null) {
            String[] lines = TextLines.lines(f, text, Math.max(1, w));
            g.setFont(f);
            for (int i = 0; i < lines.length; ++i) {
                int ly = y + i * f.getHeight();
                g.drawString(lines[i], x, ly, Graphics.TOP | Graphics.LEFT);
                if (appearanceMode == HYPERLINK) {
                    int lw = f.stringWidth(lines[i]);
                    g.drawLine(x, ly + f.getHeight() - 1, x + lw - 1, ly + f.getHeight() - 1);
                }
            }
        }
        if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }

    /** How many characters of text from start fit the width in the font (its handle). */
    static native int nativeGetDrawableCount(int font, String text, int start, int width);
}
