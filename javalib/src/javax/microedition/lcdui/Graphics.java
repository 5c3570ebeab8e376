package javax.microedition.lcdui;

/**
 * The drawing surface of a mutable image or a canvas. This first form only carries its
 * target: the drawing natives come with the lcdui graphics, which replace this class;
 * until then drawing on an image changes nothing.
 */
public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 16;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;
    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    int WIDTH;
    int HEIGHT;
    /** The image handle of the target image. */
    int _nIdScreen;
    int _nRGB;
    /** Keeps the target image, and so its surface, alive while this Graphics is. */
    private final Image image;

    Graphics(Image image) {
        this.image = image;
        WIDTH = image._nWidth;
        HEIGHT = image._nHeight;
        _nIdScreen = image._nId;
    }

    public void setColor(int rgb) {
        _nRGB = rgb & 0xFFFFFF;
    }

    public int getColor() {
        return _nRGB;
    }

    public void fillRect(int x, int y, int width, int height) {
    }
}
