package javax.microedition.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/** The blank screen a MIDlet started from the selector has until it shows one of its own. */
final class NullDisplayable extends Canvas {
    protected void paint(Graphics g) {
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, getWidth(), getHeight());
    }
}
