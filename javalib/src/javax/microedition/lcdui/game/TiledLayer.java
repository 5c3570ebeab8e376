package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * A grid of cells showing tiles of one image: 0 is empty, a positive value a static
 * tile, a negative one an animated tile whose static tile can change at any time.
 */
public class TiledLayer extends Layer {
    // Read and written by the natives.
    int m_FrameCount;
    int m_AnimTileCount;
    int m_GridColumns;
    int m_GridRows;

    /** Keeps the tile image, and so its surface, alive while the layer is. */
    private Image image;
    private int cellWidth;
    private int cellHeight;

    static {
        initializeFieldIndex();
        registNativeFinalizer();
    }

    public TiledLayer(int columns, int rows, Image image, int tileWidth, int tileHeight) {
        super(0, 0);
        checkTiles(image, tileWidth, tileHeight);
        if (columns < 1 || rows < 1) {
            throw new IllegalArgumentException();
        }
        m_GridColumns = columns;
        m_GridRows = rows;
        _nId = checkedHandle(nativeCreatePrimitive(this, image, tileWidth, tileHeight, columns, rows));
        takeImage(image, tileWidth, tileHeight);
    }

    private static void checkTiles(Image image, int tileWidth, int tileHeight) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (tileWidth < 1 || tileHeight < 1 || image.getWidth() % tileWidth != 0
                || image.getHeight() % tileHeight != 0) {
            throw new IllegalArgumentException();
        }
    }

    private void takeImage(Image image, int tileWidth, int tileHeight) {
        this.image = image;
        cellWidth = tileWidth;
        cellHeight = tileHeight;
        m_FrameCount = (image.getWidth() / tileWidth) * (image.getHeight() / tileHeight);
        setLayerSize(m_GridColumns * tileWidth, m_GridRows * tileHeight);
    }

    public native int createAnimatedTile(int staticTileIndex);

    public native void setAnimatedTile(int animatedTileIndex, int staticTileIndex);

    public native int getAnimatedTile(int animatedTileIndex);

    public native void setCell(int col, int row, int tileIndex);

    public native int getCell(int col, int row);

    public native void fillCells(int col, int row, int numCols, int numRows, int tileIndex);

    public final int getCellWidth() {
        return cellWidth;
    }

    public final int getCellHeight() {
        return cellHeight;
    }

    public final int getColumns() {
        return m_GridColumns;
    }

    public final int getRows() {
        return m_GridRows;
    }

    public void setStaticTileSet(Image image, int tileWidth, int tileHeight) {
        checkTiles(image, tileWidth, tileHeight);
        int oldTiles = m_FrameCount;
        nativeSetTexture(_nId, image, tileWidth, tileHeight);
        takeImage(image, tileWidth, tileHeight);
        if (m_FrameCount < oldTiles) {
            // Fewer tiles: every cell empties and the animated tiles are gone.
            nativeSetCells(_nId, 0, 0, m_GridColumns, m_GridRows, 0);
            m_AnimTileCount = 0;
        }
    }

    public final native void paint(Graphics g);

    private static native void initializeFieldIndex();

    private static native void registNativeFinalizer();

    private static native int nativeCreatePrimitive(TiledLayer t, Image image, int tileWidth, int tileHeight,
            int columns, int rows);

    private static native void nativeSetTexture(int handle, Image image, int width, int height);

    private static native void nativeSetCells(int handle, int col, int row, int numCols, int numRows, int tile);
}
