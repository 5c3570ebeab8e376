package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;

/**
 * A visual element of a game: a position, a size and a visibility. The natives of the
 * subclasses read and write these fields directly.
 */
public abstract class Layer {
    // Read and written by the natives.
    int _nId;
    int m_LayerX;
    int m_LayerY;
    int m_LayerWidth;
    int m_LayerHeight;
    /** Bit 0: visible. */
    int m_LayerFlags = 1;

    Layer(int width, int height) {
        setLayerSize(width, height);
    }

    void setLayerSize(int width, int height) {
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException();
        }
        m_LayerWidth = width;
        m_LayerHeight = height;
    }

    public void setPosition(int x, int y) {
        m_LayerX = x;
        m_LayerY = y;
    }

    public void move(int dx, int dy) {
        m_LayerX += dx;
        m_LayerY += dy;
    }

    public final int getX() {
        return m_LayerX;
    }

    public final int getY() {
        return m_LayerY;
    }

    public final int getWidth() {
        return m_LayerWidth;
    }

    public final int getHeight() {
        return m_LayerHeight;
    }

    public void setVisible(boolean visible) {
        if (visible) {
            m_LayerFlags |= 1;
        } else {
            m_LayerFlags &= ~1;
        }
    }

    public final boolean isVisible() {
        return (m_LayerFlags & 1) != 0;
    }

    public abstract void paint(Graphics g);

    /** A record that could not be made leaves the layer unusable. */
    static int checkedHandle(int handle) {
        if (handle == -1) {
            throw new OutOfMemoryError();
        }
        return handle;
    }
}
