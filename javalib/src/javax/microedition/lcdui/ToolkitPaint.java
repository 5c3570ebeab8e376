package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;

/**
 * Paints a toolkit component at a place of a Java Graphics. The toolkit draws in the
 * native context's coordinates and under the clip that the last drawing call handed to
 * that context, so the place is translated and a white fill hands the clip over first.
 */
final class ToolkitPaint {
    private ToolkitPaint() {
    }

    static void paint(WexComponent c, Graphics g, int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) {
            return;
        }
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.clipRect(x, y, w, h);
        g.setColor(0xFFFFFF);
        g.fillRect(x, y, w, h);
        c.setLocation(x + g.getTranslateX(), y + g.getTranslateY());
        c.setSize(w, h);
        c.paint(g._nId);
        g.setClip(cx, cy, cw, ch);
    }

    /**
     * Focused while its item has the focus, else only enabled. A component of the smooth
     * focus policy is active as soon as focused; it is left active while it keeps the focus.
     */
    static void setFocused(WexComponent c, boolean focused) {
        int state = c.getState();
        if (focused && state < WexComponent.FOCUSED) {
            c.setState(WexComponent.FOCUSED);
        } else if (!focused && state >= WexComponent.FOCUSED) {
            c.setState(WexComponent.ENABLED);
        }
    }
}
