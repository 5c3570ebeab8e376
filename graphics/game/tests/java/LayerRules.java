import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

/**
 * Tables of cases for the game layers, each checked against GameRules: sprite geometry
 * under every transform, collisions for every transform pair at both levels, painted
 * pixels of sprites, tiled layers and a layer manager's view window, frame sequences,
 * animated tiles and the exceptions with their messages.
 */
public class LayerRules {
    static final int O = 0xFF000000;
    static final int[] COLOURS = {O | 0xFF0000, O | 0x00FF00, O | 0x0000FF, O | 0xFFFF00, O | 0x00FFFF, O | 0xFF00FF};

    /** A w x h image of frames whose pixels are a seeded pattern with transparent holes. */
    static int[] pattern(int w, int h, int seed) {
        int[] argb = new int[w * h];
        for (int i = 0; i < argb.length; ++i) {
            int v = (i * 7 + seed * 13 + (i / w) * 3) % 11;
            argb[i] = v < 4 ? 0 : COLOURS[v % COLOURS.length];
        }
        return argb;
    }

    public static void main(String[] args) {
        geometry();
        collisions();
        painting();
        frames();
        frameSequences();
        tiles();
        exceptions();
        hostile();
    }

    /** Sizes and positions at the ends of the int range: answers, no crash. */
    static void hostile() {
        Image img = Image.createImage(8, 8);
        try {
            new TiledLayer(5000, 5000, img, 4, 4);
            System.out.println("25 million cells: made");
        } catch (OutOfMemoryError e) {
            System.out.println("25 million cells: OutOfMemoryError");
        }
        Sprite a = new Sprite(img);
        Sprite b = new Sprite(img);
        a.setPosition(Integer.MAX_VALUE - 3, Integer.MAX_VALUE - 3);
        b.setPosition(Integer.MAX_VALUE - 3, Integer.MAX_VALUE - 3);
        boolean far = a.collidesWith(b, false) && a.collidesWith(b, true);
        b.setPosition(Integer.MIN_VALUE, Integer.MIN_VALUE);
        System.out.println("at the int range's end: together " + far + ", apart " + a.collidesWith(b, false));
        TiledLayer t = new TiledLayer(4, 4, img, 4, 4);
        t.fillCells(0, 0, 4, 4, 1);
        t.setPosition(Integer.MIN_VALUE + 2, Integer.MAX_VALUE - 2);
        Image target = Image.createImage(10, 10);
        t.paint(target.getGraphics());
        a.paint(target.getGraphics());
        System.out.println("painted far away: " + (a.collidesWith(t, true) ? "collides" : "no collision"));
        a.defineCollisionRectangle(-1000000, -1000000, 2000000, 2000000);
        a.setPosition(0, 0);
        t.setPosition(500000, 500000);
        System.out.println("a collision rectangle far past the frame: rectangles " + a.collidesWith(t, false)
                + ", pixels " + a.collidesWith(t, true));
    }

    static void geometry() {
        Image image = Image.createRGBImage(pattern(32, 24, 1), 32, 24, true);
        int wrong = 0;
        int cases = 0;
        for (int from = 0; from < 8; ++from) {
            for (int t = 0; t < 8; ++t) {
                Sprite s = new Sprite(image, 16, 24);
                s.defineReferencePixel(3, 5);
                s.setTransform(from);
                s.setRefPixelPosition(100, 50);
                s.setTransform(t);
                int[] ref = GameRules.forward(t, 16, 24, 3, 5);
                ++cases;
                if (s.getRefPixelX() != 100 || s.getRefPixelY() != 50 || s.getX() != 100 - ref[0]
                        || s.getY() != 50 - ref[1] || s.getWidth() != GameRules.width(t, 16, 24)
                        || s.getHeight() != GameRules.height(t, 16, 24)) {
                    ++wrong;
                    System.out.println("geometry " + from + "->" + t + ": " + s.getX() + "," + s.getY() + " "
                            + s.getWidth() + "x" + s.getHeight());
                }
            }
        }
        System.out.println("geometry: " + cases + " cases, " + wrong + " wrong");
        Sprite s = new Sprite(Image.createImage(16, 24));
        s.setPosition(100, 100);
        s.setTransform(Sprite.TRANS_ROT90);
        System.out.println("ROT90 of 16x24 at 100,100: " + s.getWidth() + "x" + s.getHeight() + " at " + s.getX()
                + "," + s.getY() + " ref " + s.getRefPixelX() + "," + s.getRefPixelY());
        s.defineCollisionRectangle(0, 0, 16, 4);
        Image probe = Image.createImage(1, 1);
        System.out.println("its collision rectangle: " + edges(s, probe));
        newFrameSize();
    }

    /** setImage with a new frame size keeps the reference pixel where it is on the screen. */
    static void newFrameSize() {
        int wrong = 0;
        for (int t = 0; t < 8; ++t) {
            Sprite s = new Sprite(Image.createImage(32, 16), 16, 16);
            s.defineReferencePixel(8, 8);
            s.setRefPixelPosition(50, 50);
            s.setTransform(t);
            s.setImage(Image.createImage(32, 16), 16, 8);
            int[] ref = GameRules.forward(t, 16, 8, 8, 8);
            if (s.getRefPixelX() != 50 || s.getRefPixelY() != 50 || s.getX() != 50 - ref[0]
                    || s.getY() != 50 - ref[1] || s.getWidth() != GameRules.width(t, 16, 8)) {
                ++wrong;
                System.out.println("new frame size under " + t + ": ref " + s.getRefPixelX() + ","
                        + s.getRefPixelY() + " at " + s.getX() + "," + s.getY());
            }
        }
        System.out.println("setImage to 16x8 frames under every transform: " + wrong + " wrong");
    }

    /** The screen rectangle where a 1 x 1 image collides with the sprite, found by probing. */
    static String edges(Sprite s, Image probe) {
        int x1 = 1000;
        int y1 = 1000;
        int x2 = -1000;
        int y2 = -1000;
        for (int y = s.getY() - 4; y < s.getY() + s.getHeight() + 4; ++y) {
            for (int x = s.getX() - 4; x < s.getX() + s.getWidth() + 4; ++x) {
                if (s.collidesWith(probe, x, y, false)) {
                    x1 = Math.min(x1, x);
                    y1 = Math.min(y1, y);
                    x2 = Math.max(x2, x);
                    y2 = Math.max(y2, y);
                }
            }
        }
        return (x1 - s.getX()) + "," + (y1 - s.getY()) + " " + (x2 - x1 + 1) + "x" + (y2 - y1 + 1);
    }

    static void collisions() {
        int[] a = pattern(10, 7, 2);
        int[] b = pattern(6, 8, 3);
        Image ia = Image.createRGBImage(a, 10, 7, true);
        Image ib = Image.createRGBImage(b, 6, 8, true);
        int[][] rects = {{1, 1, 4, 5}, {-1, 0, 8, 3}};
        int cases = 0;
        int wrong = 0;
        int hits = 0;
        for (int ta = 0; ta < 8; ++ta) {
            for (int tb = 0; tb < 8; ++tb) {
                Sprite sa = new Sprite(ia, 5, 7);
                Sprite sb = new Sprite(ib, 6, 4);
                sa.setFrame(1);
                sb.setFrame(1);
                sa.defineCollisionRectangle(rects[0][0], rects[0][1], rects[0][2], rects[0][3]);
                sb.defineCollisionRectangle(rects[1][0], rects[1][1], rects[1][2], rects[1][3]);
                sa.setTransform(ta);
                sb.setTransform(tb);
                for (int dy = -9; dy <= 9; dy += 2) {
                    for (int dx = -9; dx <= 9; dx += 2) {
                        sa.setPosition(20, 30);
                        sb.setPosition(20 + dx, 30 + dy);
                        GameRules.Shape ra = GameRules.sprite(a, 10, 5, 0, 5, 7, rects[0], ta, 20, 30);
                        GameRules.Shape rb = GameRules.sprite(b, 6, 0, 4, 6, 4, rects[1], tb, 20 + dx, 30 + dy);
                        for (int level = 0; level < 2; ++level) {
                            boolean expected = GameRules.collide(ra, rb, level == 1);
                            ++cases;
                            hits += expected ? 1 : 0;
                            if (sa.collidesWith(sb, level == 1) != expected) {
                                ++wrong;
                                if (wrong < 10) {
                                    System.out.println("sprite " + ta + "/" + tb + " at " + dx + "," + dy + " level "
                                            + level + ": expected " + expected);
                                }
                            }
                        }
                    }
                }
            }
        }
        System.out.println("sprite/sprite, every transform pair: " + cases + " cases, " + wrong + " wrong, "
                + (hits > cases / 8 && hits < cases * 7 / 8 ? "hits and misses" : "one-sided: " + hits));
        imageCollisions(a, ia);
        tiledCollisions(a, ia);
        // Two sprites whose rectangles share one column collide; one column apart they do not.
        Sprite p = new Sprite(Image.createImage(4, 4));
        Sprite q = new Sprite(Image.createImage(4, 4));
        q.setPosition(3, 0);
        boolean touching = p.collidesWith(q, false);
        q.setPosition(4, 0);
        System.out.println("shared column: " + touching + ", next column: " + p.collidesWith(q, false));
        q.setVisible(false);
        q.setPosition(0, 0);
        System.out.println("invisible: " + p.collidesWith(q, false));
    }

    static void imageCollisions(int[] a, Image ia) {
        int[] img = pattern(5, 5, 4);
        Image immutable = Image.createRGBImage(img, 5, 5, true);
        Image mutable = Image.createImage(5, 5);
        int[] opaque = new int[25];
        for (int i = 0; i < 25; ++i) {
            opaque[i] = O;
        }
        int[] whole = {0, 0, 5, 5};
        int cases = 0;
        int wrong = 0;
        for (int t = 0; t < 8; ++t) {
            Sprite s = new Sprite(ia, 5, 7);
            s.setFrame(1);
            s.defineCollisionRectangle(1, 1, 4, 5);
            s.setTransform(t);
            s.setPosition(10, 10);
            GameRules.Shape rs = GameRules.sprite(a, 10, 5, 0, 5, 7, new int[] {1, 1, 4, 5}, t, 10, 10);
            for (int dy = -6; dy <= 8; dy += 2) {
                for (int dx = -6; dx <= 8; dx += 2) {
                    for (int level = 0; level < 4; ++level) {
                        boolean pixel = (level & 1) == 1;
                        boolean isMutable = level >= 2;
                        GameRules.Shape ri = GameRules.sprite(isMutable ? opaque : img, 5, 0, 0, 5, 5, whole, 0,
                                10 + dx, 10 + dy);
                        boolean expected = GameRules.collide(rs, ri, pixel);
                        ++cases;
                        if (s.collidesWith(isMutable ? mutable : immutable, 10 + dx, 10 + dy, pixel) != expected) {
                            ++wrong;
                        }
                    }
                }
            }
        }
        System.out.println("sprite/image, every transform, mutable and not: " + cases + " cases, " + wrong + " wrong");
    }

    static void tiledCollisions(int[] a, Image ia) {
        int[] tilesArgb = pattern(8, 8, 5);
        Image tiles = Image.createRGBImage(tilesArgb, 8, 8, true);
        TiledLayer layer = new TiledLayer(3, 2, tiles, 4, 4);
        int animated = layer.createAnimatedTile(3);
        layer.setCell(0, 0, 1);
        layer.setCell(2, 0, animated);
        layer.setCell(1, 1, 4);
        layer.setPosition(12, 11);
        int[][] cells = {{1, 0, 3}, {0, 0, 0}, {0, 4, 0}};
        int cases = 0;
        int wrong = 0;
        for (int t = 0; t < 8; ++t) {
            Sprite s = new Sprite(ia, 5, 7);
            s.defineCollisionRectangle(0, 2, 5, 4);
            s.setTransform(t);
            for (int dy = -8; dy <= 10; dy += 2) {
                for (int dx = -8; dx <= 14; dx += 2) {
                    s.setPosition(12 + dx, 11 + dy);
                    GameRules.Shape rs = GameRules.sprite(a, 10, 0, 0, 5, 7, new int[] {0, 2, 5, 4}, t, 12 + dx,
                            11 + dy);
                    for (int level = 0; level < 2; ++level) {
                        boolean expected = false;
                        for (int c = 0; c < 3; ++c) {
                            for (int r = 0; r < 2; ++r) {
                                int tile = r == 0 ? cells[0][c] : cells[2][c];
                                if (tile == 0) {
                                    continue;
                                }
                                int sx = (tile - 1) % 2 * 4;
                                int sy = (tile - 1) / 2 * 4;
                                GameRules.Shape rt = GameRules.sprite(tilesArgb, 8, sx, sy, 4, 4,
                                        new int[] {0, 0, 4, 4}, 0, 12 + c * 4, 11 + r * 4);
                                expected |= GameRules.collide(rs, rt, level == 1);
                            }
                        }
                        ++cases;
                        if (s.collidesWith(layer, level == 1) != expected) {
                            ++wrong;
                        }
                    }
                }
            }
        }
        System.out.println("sprite/tiled layer, every transform: " + cases + " cases, " + wrong + " wrong");
        TiledLayer empty = new TiledLayer(3, 2, tiles, 4, 4);
        Sprite everywhere = new Sprite(Image.createImage(40, 40));
        System.out.println("empty cells collide: " + everywhere.collidesWith(empty, false));
    }

    /** Pixels of an image as the LCD shows them (five bits a channel). */
    static int[] pixels(Image image) {
        int[] out = new int[image.getWidth() * image.getHeight()];
        image.getRGB(out, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        return out;
    }

    static int differences(int[] shown, int[] expected) {
        int n = 0;
        for (int i = 0; i < shown.length; ++i) {
            if ((shown[i] & 0xF8F8F8) != (expected[i] & 0xF8F8F8)) {
                ++n;
            }
        }
        return n;
    }

    static int[] blank(int n) {
        int[] canvas = new int[n];
        for (int i = 0; i < n; ++i) {
            canvas[i] = O | 0xFFFFFF;
        }
        return canvas;
    }

    static void painting() {
        int[] a = pattern(10, 7, 6);
        Image ia = Image.createRGBImage(a, 10, 7, true);
        int wrong = 0;
        for (int t = 0; t < 8; ++t) {
            Image target = Image.createImage(20, 20);
            Graphics g = target.getGraphics();
            g.setClip(2, 3, 12, 11);
            g.translate(1, 2);
            Sprite s = new Sprite(ia, 5, 7);
            s.setFrame(1);
            s.setTransform(t);
            s.setPosition(4, 5);
            s.paint(g);
            int[] expected = blank(400);
            GameRules.paint(expected, 20, new int[] {2, 3, 12, 11}, a, 10, 5, 0, 5, 7, t, 5, 7);
            wrong += differences(pixels(target), expected) == 0 ? 0 : 1;
        }
        System.out.println("sprite paint, every transform, translated and clipped: " + wrong + " wrong");

        int[] tilesArgb = pattern(8, 8, 7);
        Image tiles = Image.createRGBImage(tilesArgb, 8, 8, true);
        TiledLayer back = new TiledLayer(5, 4, tiles, 4, 4);
        int animated = back.createAnimatedTile(2);
        back.fillCells(0, 0, 5, 4, 1);
        back.fillCells(1, 1, 3, 2, animated);
        back.setCell(4, 3, 0);
        back.setPosition(-2, 1);
        Sprite front = new Sprite(ia, 5, 7);
        front.setTransform(Sprite.TRANS_MIRROR_ROT90);
        front.setPosition(6, 4);
        Sprite hidden = new Sprite(ia, 5, 7);
        hidden.setVisible(false);
        LayerManager manager = new LayerManager();
        manager.append(hidden);
        manager.append(back);
        manager.insert(front, 0);
        manager.setViewWindow(3, 2, 14, 12);
        for (int frame = 0; frame < 2; ++frame) {
            if (frame == 1) {
                back.setAnimatedTile(animated, 4);
            }
            Image target = Image.createImage(24, 24);
            manager.paint(target.getGraphics(), 5, 6);
            int[] expected = blank(576);
            int[] clip = {5, 6, 14, 12};
            int ox = 5 - 3;
            int oy = 6 - 2;
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 5; ++c) {
                    int tile = r == 3 && c == 4 ? 0 : (r == 1 || r == 2) && c >= 1 && c <= 3 ? (frame == 0 ? 2 : 4) : 1;
                    if (tile > 0) {
                        GameRules.paint(expected, 24, clip, tilesArgb, 8, (tile - 1) % 2 * 4, (tile - 1) / 2 * 4, 4,
                                4, 0, ox - 2 + c * 4, oy + 1 + r * 4);
                    }
                }
            }
            GameRules.paint(expected, 24, clip, a, 10, 0, 0, 5, 7, 7, ox + 6, oy + 4);
            System.out.println("layer manager, view window, animated tile " + (frame == 0 ? 2 : 4) + ": "
                    + differences(pixels(target), expected) + " pixels differ");
        }
        System.out.println("layers: " + manager.getSize() + ", top " + (manager.getLayerAt(0) == front));
    }

    static void frames() {
        Image image = Image.createImage(12, 8);
        Sprite s = new Sprite(image, 4, 4);
        StringBuffer seen = new StringBuffer();
        seen.append(s.getRawFrameCount()).append(" raw, length ").append(s.getFrameSequenceLength()).append(":");
        for (int i = 0; i < 7; ++i) {
            seen.append(' ').append(s.getFrame());
            s.nextFrame();
        }
        s.setFrameSequence(new int[] {5, 0, 3});
        seen.append(" | custom:");
        for (int i = 0; i < 4; ++i) {
            seen.append(' ').append(s.getFrame());
            s.prevFrame();
        }
        s.setFrame(2);
        seen.append(" | setFrame(2) ").append(s.getFrame());
        s.setImage(Image.createImage(8, 4), 4, 4);
        seen.append(" | fewer frames: ").append(s.getFrame()).append(" length ").append(s.getFrameSequenceLength());
        Sprite copy = new Sprite(s);
        seen.append(" | copy ").append(copy.getFrame()).append(' ').append(copy.getWidth()).append('x')
                .append(copy.getHeight());
        System.out.println("frames: " + seen);
    }

    /**
     * Frame sequences as a game drives them: each step's getFrame() is the index in the
     * sequence, and the frame painted is the one the sequence holds at that index. Frame k
     * of the 3 x 3 frames is blue with one red pixel at (k mod 3, k div 3), so a painted
     * frame names itself.
     */
    static final String[] SEQUENCE_STEPS = {"setFrameSequence({6,7,8,7})", "setFrame(3)", "nextFrame", "prevFrame",
            "prevFrame", "nextFrame", "nextFrame", "setFrame(0)", "prevFrame", "copy", "setFrameSequence({2})",
            "nextFrame", "prevFrame", "setFrameSequence(null)", "setFrame(8)", "nextFrame", "prevFrame"};
    /** For each step: the index getFrame() answers and the frame painted. */
    static final int[][] SEQUENCE_EXPECTED = {{0, 6}, {3, 7}, {0, 6}, {3, 7}, {2, 8}, {3, 7}, {0, 6}, {0, 6}, {3, 7},
            {3, 7}, {0, 2}, {0, 2}, {0, 2}, {0, 0}, {8, 8}, {0, 0}, {8, 8}};

    static Sprite sequenceStep(int i, Sprite s) {
        switch (i) {
        case 0: s.setFrameSequence(new int[] {6, 7, 8, 7}); break;
        case 1: s.setFrame(3); break;
        case 7: s.setFrame(0); break;
        case 9: return new Sprite(s);
        case 10: s.setFrameSequence(new int[] {2}); break;
        case 13: s.setFrameSequence(null); break;
        case 14: s.setFrame(8); break;
        default:
            if (SEQUENCE_STEPS[i].equals("nextFrame")) {
                s.nextFrame();
            } else {
                s.prevFrame();
            }
        }
        return s;
    }

    /** The frame a sprite paints, read back from where its red pixel lands. */
    static int paintedFrame(Sprite s) {
        Image target = Image.createImage(3, 3);
        s.setPosition(0, 0);
        s.paint(target.getGraphics());
        int[] shown = pixels(target);
        for (int k = 0; k < shown.length; ++k) {
            if ((shown[k] & 0xF8F8F8) == (COLOURS[0] & 0xF8F8F8)) {
                return k;
            }
        }
        return -1;
    }

    static void frameSequences() {
        int[] argb = new int[9 * 9];
        for (int k = 0; k < 9; ++k) {
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 3; ++x) {
                    boolean marker = x == k % 3 && y == k / 3;
                    argb[(k / 3 * 3 + y) * 9 + k % 3 * 3 + x] = marker ? COLOURS[0] : COLOURS[2];
                }
            }
        }
        Sprite s = new Sprite(Image.createRGBImage(argb, 9, 9, false), 3, 3);
        int wrong = 0;
        for (int i = 0; i < SEQUENCE_STEPS.length; ++i) {
            s = sequenceStep(i, s);
            int index = s.getFrame();
            int painted = paintedFrame(s);
            if (index != SEQUENCE_EXPECTED[i][0] || painted != SEQUENCE_EXPECTED[i][1]) {
                ++wrong;
                System.out.println("frame sequence step " + i + " " + SEQUENCE_STEPS[i] + ": getFrame " + index
                        + ", painted " + painted + "; expected " + SEQUENCE_EXPECTED[i][0] + ", "
                        + SEQUENCE_EXPECTED[i][1]);
            }
        }
        System.out.println("frame sequence steps: " + SEQUENCE_STEPS.length + ", " + wrong + " wrong");
        // A walk of one step ends when the animation reaches its last index.
        s.setFrameSequence(new int[] {6, 7, 8, 7});
        int moves = 0;
        while (s.getFrame() != s.getFrameSequenceLength() - 1 && moves < 10) {
            s.nextFrame();
            ++moves;
        }
        System.out.println("walk to the last index of {6,7,8,7}: " + moves + " moves");
    }

    static void tiles() {
        TiledLayer t = new TiledLayer(4, 3, Image.createImage(16, 8), 4, 4);
        StringBuffer seen = new StringBuffer();
        seen.append(t.createAnimatedTile(1)).append(' ').append(t.createAnimatedTile(8)).append(' ')
                .append(t.createAnimatedTile(0));
        t.setAnimatedTile(-2, 3);
        seen.append(" | -2 shows ").append(t.getAnimatedTile(-2));
        t.setCell(1, 2, -3);
        t.fillCells(0, 0, 2, 1, 7);
        seen.append(" | cells ").append(t.getCell(0, 0)).append(' ').append(t.getCell(1, 0)).append(' ')
                .append(t.getCell(2, 0)).append(' ').append(t.getCell(1, 2));
        t.fillCells(9, 9, 0, 3, 1);
        seen.append(" | ").append(t.getWidth()).append('x').append(t.getHeight());
        t.setStaticTileSet(Image.createImage(4, 4), 2, 2);
        seen.append(" | smaller set: ").append(t.getCell(0, 0)).append(' ').append(t.getWidth()).append('x')
                .append(t.getHeight());
        System.out.println("tiles: " + seen);
        manyTiles();
    }

    /** A 200 x 200 tile set of 1 x 1 tiles has 40,000 tiles: the last one is a tile like any other. */
    static void manyTiles() {
        int[] argb = new int[200 * 200];
        argb[argb.length - 1] = COLOURS[2];
        TiledLayer t = new TiledLayer(2, 1, Image.createRGBImage(argb, 200, 200, false), 1, 1);
        t.setCell(0, 0, 40000);
        int animated = t.createAnimatedTile(39999);
        t.setAnimatedTile(animated, 40000);
        t.setCell(1, 0, animated);
        Image target = Image.createImage(2, 1);
        t.paint(target.getGraphics());
        int[] painted = new int[2];
        target.getRGB(painted, 0, 2, 0, 0, 2, 1);
        System.out.println("tile 40000: cell " + t.getCell(0, 0) + ", animated shows " + t.getAnimatedTile(animated)
                + ", painted " + Integer.toHexString(painted[0]) + " " + Integer.toHexString(painted[1]));
    }

    static final String[] ATTEMPTS = {"setFrame(-1)", "setFrame(6)", "setFrameSequence({})", "setFrameSequence({6})",
            "setTransform(8)", "defineCollisionRectangle(0,0,-1,1)", "paint(null)", "collidesWith((Sprite) null)",
            "collidesWith((TiledLayer) null)", "collidesWith((Image) null)", "new Sprite(img, 5, 4)",
            "createAnimatedTile(9)", "setAnimatedTile(-2, 1)", "getAnimatedTile(0)", "setCell(0, 0, -2)",
            "setCell(0, 0, 9)", "setCell(4, 0, 1)", "getCell(0, 3)", "fillCells(0, 0, -1, 1, 1)",
            "fillCells(3, 0, 2, 1, 1)", "new TiledLayer(0, 1, img, 4, 4)", "tiled paint(null)",
            "insert(l, 2)", "getLayerAt(0) of empty", "setViewWindow(0,0,-1,0)", "new Sprite(null)"};

    static void attempt(int i, Sprite s, TiledLayer t, Image img) {
        switch (i) {
        case 0: s.setFrame(-1); break;
        case 1: s.setFrame(6); break;
        case 2: s.setFrameSequence(new int[0]); break;
        case 3: s.setFrameSequence(new int[] {6}); break;
        case 4: s.setTransform(8); break;
        case 5: s.defineCollisionRectangle(0, 0, -1, 1); break;
        case 6: s.paint(null); break;
        case 7: s.collidesWith((Sprite) null, false); break;
        case 8: s.collidesWith((TiledLayer) null, false); break;
        case 9: s.collidesWith((Image) null, 0, 0, false); break;
        case 10: new Sprite(img, 5, 4); break;
        case 11: t.createAnimatedTile(9); break;
        case 12: t.setAnimatedTile(-2, 1); break;
        case 13: t.getAnimatedTile(0); break;
        case 14: t.setCell(0, 0, -2); break;
        case 15: t.setCell(0, 0, 9); break;
        case 16: t.setCell(4, 0, 1); break;
        case 17: t.getCell(0, 3); break;
        case 18: t.fillCells(0, 0, -1, 1, 1); break;
        case 19: t.fillCells(3, 0, 2, 1, 1); break;
        case 20: new TiledLayer(0, 1, img, 4, 4); break;
        case 21: t.paint(null); break;
        case 22: new LayerManager().insert(s, 2); break;
        case 23: new LayerManager().getLayerAt(0); break;
        case 24: new LayerManager().setViewWindow(0, 0, -1, 0); break;
        default: new Sprite((Image) null); break;
        }
    }

    static void exceptions() {
        Image img = Image.createImage(12, 8);
        Sprite s = new Sprite(img, 4, 4);
        TiledLayer t = new TiledLayer(4, 3, img, 4, 4);
        t.createAnimatedTile(1);
        for (int i = 0; i < ATTEMPTS.length; ++i) {
            String result = "no exception";
            try {
                attempt(i, s, t, img);
            } catch (RuntimeException e) {
                result = e.getClass().getName() + (e.getMessage() == null ? "" : ": " + e.getMessage());
            }
            System.out.println(ATTEMPTS[i] + " -> " + result);
        }
    }
}
