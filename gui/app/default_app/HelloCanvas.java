import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;

/**
 * The bundled application's screen: a title line, the name of the last key pressed (as
 * the handset names it), and what the soft keys do, on a background that the Colour soft
 * key changes.
 */
class HelloCanvas extends Canvas {
    /** The backgrounds, in turn; each shows unchanged on a 16-bit LCD. */
    static final int[] BACKGROUNDS = {0x203040, 0x403020};
    private static final int TEXT = 0xF8F8F8;
    private static final int KEY_NAME = 0xF8D800;
    private static final int MARGIN = 8;
    private static final String TITLE = "Hello from the handset!";

    private int background;
    private String lastKey = "none yet";

    protected void paint(Graphics g) {
        int width = getWidth();
        g.setColor(BACKGROUNDS[background]);
        g.fillRect(0, 0, width, getHeight());
        Font title = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_MEDIUM);
        if (title.stringWidth(TITLE) > width - 2 * MARGIN) {
            title = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_SMALL);
        }
        Font text = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL);
        Font large = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_LARGE);
        int y = MARGIN;
        g.setColor(TEXT);
        g.setFont(title);
        g.drawString(TITLE, width / 2, y, Graphics.TOP | Graphics.HCENTER);
        y += title.getHeight() + MARGIN;
        g.drawLine(MARGIN, y, width - MARGIN, y);
        y += MARGIN;
        g.setFont(text);
        g.drawString("The handset works.", MARGIN, y, Graphics.TOP | Graphics.LEFT);
        y += text.getHeight() + MARGIN;
        g.drawString("Last key pressed:", MARGIN, y, Graphics.TOP | Graphics.LEFT);
        y += text.getHeight() + MARGIN / 2;
        g.setColor(KEY_NAME);
        g.setFont(large);
        g.drawString(lastKey, width / 2, y, Graphics.TOP | Graphics.HCENTER);
        y += large.getHeight() + MARGIN;
        g.setColor(TEXT);
        g.setFont(text);
        g.drawString("Soft keys: Exit ends,", MARGIN, y, Graphics.TOP | Graphics.LEFT);
        y += text.getHeight();
        g.drawString("Colour changes this colour.", MARGIN, y, Graphics.TOP | Graphics.LEFT);
    }

    protected void keyPressed(int keyCode) {
        lastKey = nameOf(keyCode);
        repaint();
    }

    private String nameOf(int keyCode) {
        try {
            return getKeyName(keyCode);
        } catch (IllegalArgumentException e) {
            return "code " + keyCode;
        }
    }

    void nextColour() {
        background = (background + 1) % BACKGROUNDS.length;
        repaint();
    }
}
