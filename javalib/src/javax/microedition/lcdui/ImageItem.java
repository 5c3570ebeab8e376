package javax.microedition.lcdui;

/** An image in a form, with a text for displays that cannot show it. */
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
        return image == null ? 0 : image.getWidth() + (appearanceMode == BUTTON ? 4 : 0);
    }

    int contentHeight(int width) {
        return image == null ? 0 : image.getHeight() + (appearanceMode == BUTTON ? 4 : 0);
    }

    int minContentWidth() {
        return contentWidth();
    }

    int minContentHeight() {
        return contentHeight(0);
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (image == null) {
            return;
        }
        int p = appearanceMode == BUTTON ? 2 : 0;
        if (p > 0) {
            g.setColor(0x000000);
            g.drawRect(x, y, w - 1, h - 1);
        }
        g.drawImage(image, x + p, y + p, Graphics.TOP | Graphics.LEFT);
        if (focused) {
            paintFocusFrame(g, x, y, w, h);
        }
    }
}
