import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

// Measures and draws a line of text, reports whether the text had a width and left ink,
// then sleeps a minute (the launcher ends it first).
public class TextThenSleep {
    public static void main(String[] args) throws InterruptedException {
        Font font = Font.getDefaultFont();
        System.out.println("measured: " + (font.stringWidth("Hello") > 0));
        Image image = Image.createImage(100, font.getHeight() + 4);
        Graphics g = image.getGraphics();
        g.setColor(0);
        g.drawString("Hello", 2, 2, Graphics.TOP | Graphics.LEFT);
        int[] pixels = new int[100 * (font.getHeight() + 4)];
        image.getRGB(pixels, 0, 100, 0, 0, 100, font.getHeight() + 4);
        boolean ink = false;
        for (int i = 0; i < pixels.length; ++i) {
            ink |= (pixels[i] & 0xFFFFFF) != 0xFFFFFF;
        }
        System.out.println("drawn: " + ink);
        System.out.println("sleeping");
        Thread.sleep(60000);
    }
}
