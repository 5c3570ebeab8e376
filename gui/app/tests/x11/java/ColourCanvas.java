import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/** A Canvas of one colour, blue until told another, by which a test reads the MIDlet's state. */
public class ColourCanvas extends Canvas {
    private int colour = 0x0000FF;

    public void show(int rgb) {
        colour = rgb;
        repaint();
    }

    protected void paint(Graphics g) {
        g.setColor(colour);
        g.fillRect(0, 0, getWidth(), getHeight());
    }
}
