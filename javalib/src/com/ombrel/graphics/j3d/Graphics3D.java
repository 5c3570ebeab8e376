package com.ombrel.graphics.j3d;

/** 3D drawing on a graphics object (the Graphics of a Canvas or of a mutable Image). */
public interface Graphics3D {
    int PRIMITVE_POINTS = 0x01000000;
    int PRIMITVE_LINES = 0x02000000;
    int PRIMITVE_TRIANGLES = 0x03000000;
    int PRIMITVE_QUADS = 0x04000000;
    int PRIMITVE_POINT_SPRITES = 0x05000000;
    int PDATA_NORMAL_NONE = 0;
    int PDATA_NORMAL_PER_FACE = 0x200;
    int PDATA_NORMAL_PER_VERTEX = 0x300;
    int PDATA_COLOR_NONE = 0;
    int PDATA_COLOR_PER_COMMAND = 0x400;
    int PDATA_COLOR_PER_FACE = 0x800;
    int PDATA_TEXURE_COORD_NONE = 0;
    int PDATA_POINT_SPRITE_PARAMS_PER_CMD = 0x1000;
    int PDATA_POINT_SPRITE_PARAMS_PER_FACE = 0x2000;
    int PDATA_POINT_SPRITE_PARAMS_PER_VERTEX = 0x3000;
    int PDATA_TEXURE_COORD = 0x3000;

    /** Draws the figure at once. */
    void drawFigure(Figure figure, int x, int y, FigureLayout layout, Effect3D effect);

    /** Renders the figure for the next flush. */
    void renderFigure(Figure figure, int x, int y, FigureLayout layout, Effect3D effect);

    /** Shows what was rendered since the last flush. */
    void flush();

    void renderPrimitives(Texture texture, int x, int y, FigureLayout layout, Effect3D effect, int command,
            int numPrimitives, int[] vertexCoords, int[] normals, int[] textureCoords, int[] colors);

    int drawCommandList(Texture[] textures, int x, int y, FigureLayout layout, Effect3D effect, int[] commands);

    int drawCommandList(Texture texture, int x, int y, FigureLayout layout, Effect3D effect, int[] commands);
}
