package javax.microedition.lcdui;

/**
 * An image in a form, with a text for displays that cannot show it; as a hyperlink or a
 * button the toolkit's button shows it in its raised frame and drives it.
 */
public class ImageItem extends Item {
    public static final int LAYOUT_DEFAULT = 0;
    public static final int LAYOUT_LEFT = 1;
    public static final int LAYOUT_RIGHT = 2;
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_NEWLINE_BEFORE = 0x100;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;

    private Image image;
    private String altText;
    private final int appearanceMode;
    /** The toolkit button of a BUTTON or HYPERLINK item, null for a plain one. */
    private final ButtonView button;

    public ImageItem(String label, Image img, int layout, String altText) {
        this(label, img, layout, altText, PLAIN);
    }

    public ImageItem(String label, Image image, int layout, String altText, int appearanceMode) {
        super(label);
        if (appearanceMode < PLAIN || appearanceMode > BUTTON) {
            throw new IllegalArgumentException();
        }
        setLayout(layout);
        this.image = image;
        this.altText = altText;
        this.appearanceMode = appearanceMode;
        button = appearanceMode == PLAIN ? null : new ButtonView();
    }

    public Image getImage() {
        return image;
    }

    public void setImage(Image img) {
        image = img;
        changed();
    }

    public String getAltText() {
        return altText;
    }

    public void setAltText(String text) {
        altText = text;
    }

    public int getLayout() {
        return super.getLayout();
    }

    public void setLayout(int layout) {
        super.setLayout(layout);
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    int contentWidth() {
        if (button != null) {
            return button.showing(image).getPreferredWidth();
        }
        return image == null ? 0 : image.getWidth();
    }

    int contentHeight(int width) {
        if (button != null) {
            return button.showing(image).getPreferredHeight();
        }
        return image == null ? 0 : image.getHeight();
    }

    int minContentWidth() {
        return contentWidth();
    }

    int minContentHeight() {
        return contentHeight(0);
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (button != null) {
            button.showing(image);
            button.paint(g, x, y, w, h, focused);
            return;
        }
        if (image == null) {
            return;
        }
        g.drawImage(image, x, y, Graphics.TOP | Graphics.LEFT);
        if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }

    /** The select key and the pointer go to the button, whose push runs the default command. */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (button == null) {
            return super.keyEvent(kind, keyCode, action);
        }
        button.showing(image);
        return buttonAnswer(button.key(kind, action));
    }

    void pointerEvent(int kind, int x, int y, int w, int h) {
        if (button == null || !isFocusable()) {
            super.pointerEvent(kind, x, y, w, h);
            return;
        }
        button.showing(image);
        buttonAnswer(button.pointer(kind, x, y, w, h));
    }

    void focusLost() {
        if (button != null) {
            button.focusLost();
        }
    }
}
