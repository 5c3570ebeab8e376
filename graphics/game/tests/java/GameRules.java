/**
 * The MIDP 2.0 game-layer rules worked out on plain arrays, without the library's
 * layers: a transform is a mirror about the vertical axis followed by quarter turns
 * clockwise; frames, tiles and collision rectangles follow from it.
 */
final class GameRules {
    private GameRules() {
    }

    static boolean mirrors(int t) {
        return t == 2 || t == 1 || t == 7 || t == 4;
    }

    /** Clockwise quarter turns after the mirror. */
    static int turns(int t) {
        switch (t) {
        case 0:
        case 2:
            return 0;
        case 5:
        case 7:
            return 1;
        case 3:
        case 1:
            return 2;
        default:
            return 3;
        }
    }

    /** Where frame pixel (px, py) of a fw x fh frame lands in the transformed frame. */
    static int[] forward(int t, int fw, int fh, int px, int py) {
        int x = mirrors(t) ? fw - 1 - px : px;
        int y = py;
        int w = fw;
        int h = fh;
        for (int i = 0; i < turns(t); ++i) {
            int nx = h - 1 - y;
            y = x;
            x = nx;
            int s = w;
            w = h;
            h = s;
        }
        return new int[] {x, y};
    }

    static int width(int t, int fw, int fh) {
        return turns(t) % 2 == 0 ? fw : fh;
    }

    static int height(int t, int fw, int fh) {
        return turns(t) % 2 == 0 ? fh : fw;
    }

    /** The transformed rectangle {x, y, w, h} of a frame rectangle; empty stays empty. */
    static int[] rect(int t, int fw, int fh, int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) {
            return new int[] {0, 0, 0, 0};
        }
        int[] a = forward(t, fw, fh, x, y);
        int[] b = forward(t, fw, fh, x + w - 1, y + h - 1);
        return new int[] {Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.abs(a[0] - b[0]) + 1,
                Math.abs(a[1] - b[1]) + 1};
    }

    static boolean overlap(int[] a, int ax, int ay, int[] b, int bx, int by) {
        if (a[2] <= 0 || a[3] <= 0 || b[2] <= 0 || b[3] <= 0) {
            return false;
        }
        return ax + a[0] < bx + b[0] + b[2] && bx + b[0] < ax + a[0] + a[2] && ay + a[1] < by + b[1] + b[3]
                && by + b[1] < ay + a[1] + a[3];
    }

    /** One party of a collision: its opaque pixels inside its collision rectangle, on the screen. */
    static final class Shape {
        int x;
        int y;
        int w;
        int h;
        boolean[] solid;
        int[] collision;

        boolean solidAt(int sx, int sy) {
            int i = sx - x;
            int j = sy - y;
            return i >= 0 && j >= 0 && i < w && j < h && solid[j * w + i];
        }
    }

    /**
     * A sprite frame: image pixels argb (imageWidth wide, alpha 0 is transparent), the
     * frame at (fx, fy) of fw x fh, collision rectangle in frame coordinates, transform
     * t, top-left of the transformed frame at (x, y).
     */
    static Shape sprite(int[] argb, int imageWidth, int fx, int fy, int fw, int fh, int[] collision, int t, int x,
            int y) {
        Shape s = new Shape();
        s.x = x;
        s.y = y;
        s.w = width(t, fw, fh);
        s.h = height(t, fw, fh);
        s.solid = new boolean[s.w * s.h];
        s.collision = rect(t, fw, fh, collision[0], collision[1], collision[2], collision[3]);
        for (int py = 0; py < fh; ++py) {
            for (int px = 0; px < fw; ++px) {
                boolean inside = px >= collision[0] && py >= collision[1] && px < collision[0] + collision[2]
                        && py < collision[1] + collision[3];
                if (inside && (argb[(fy + py) * imageWidth + fx + px] >>> 24) != 0) {
                    int[] p = forward(t, fw, fh, px, py);
                    s.solid[p[1] * s.w + p[0]] = true;
                }
            }
        }
        return s;
    }

    static boolean collide(Shape a, Shape b, boolean pixelLevel) {
        if (!overlap(a.collision, a.x, a.y, b.collision, b.x, b.y)) {
            return false;
        }
        if (!pixelLevel) {
            return true;
        }
        for (int j = 0; j < a.h; ++j) {
            for (int i = 0; i < a.w; ++i) {
                if (a.solid[j * a.w + i] && b.solidAt(a.x + i, a.y + j)) {
                    return true;
                }
            }
        }
        return false;
    }

    /** Paints a frame onto canvas (cw wide) inside the clip {x, y, w, h}: opaque pixels replace. */
    static void paint(int[] canvas, int cw, int[] clip, int[] argb, int imageWidth, int fx, int fy, int fw, int fh,
            int t, int x, int y) {
        for (int py = 0; py < fh; ++py) {
            for (int px = 0; px < fw; ++px) {
                int c = argb[(fy + py) * imageWidth + fx + px];
                if ((c >>> 24) == 0) {
                    continue;
                }
                int[] p = forward(t, fw, fh, px, py);
                int sx = x + p[0];
                int sy = y + p[1];
                if (sx >= clip[0] && sy >= clip[1] && sx < clip[0] + clip[2] && sy < clip[1] + clip[3]) {
                    canvas[sy * cw + sx] = c;
                }
            }
        }
    }
}
