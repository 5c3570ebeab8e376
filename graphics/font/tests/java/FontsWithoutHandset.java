import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/** The system fonts measure and draw under vmrun, which has no handset window. */
public class FontsWithoutHandset {
    public static void main(String[] args) {
        Font font = Font.getDefaultFont();
        int height = font.getHeight();
        int baseline = font.getBaselinePosition();
        System.out.println("default font: height above 0 " + (height > 0) + ", baseline within it "
                + (baseline > 0 && baseline <= height));
        int[] sizes = {Font.SIZE_SMALL, Font.SIZE_MEDIUM, Font.SIZE_LARGE};
        int[] styles = {Font.STYLE_PLAIN, Font.STYLE_BOLD, Font.STYLE_ITALIC};
        int made = 0;
        for (int i = 0; i < sizes.length; ++i) {
            for (int j = 0; j < styles.length; ++j) {
                try {
                    if (Font.getFont(Font.FACE_SYSTEM, styles[j], sizes[i]).getHeight() > 0) {
                        ++made;
                    }
                } catch (RuntimeException e) {
                    System.out.println("getFont(" + styles[j] + ", " + sizes[i] + "): " + e);
                }
            }
        }
        System.out.println("fonts made: " + made + " of 9");
        System.out.println("width of Hello above 0: " + (font.stringWidth("Hello") > 0));
        Image image = Image.createImage(100, height + 4);
        Graphics g = image.getGraphics();
        g.setColor(0);
        g.setFont(font);
        g.drawString("Hello", 2, 2, Graphics.TOP | Graphics.LEFT);
        int[] pixels = new int[100 * (height + 4)];
        image.getRGB(pixels, 0, 100, 0, 0, 100, height + 4);
        int ink = 0;
        for (int i = 0; i < pixels.length; ++i) {
            if ((pixels[i] & 0xFFFFFF) != 0xFFFFFF) {
                ++ink;
            }
        }
        System.out.println("Hello drawn: " + (ink > 20));
    }
}
