import com.corvane.extension.EnhancedGraphics;
import com.nuvix.util.FixedPoint;
import com.nuvix.util.GraphicsUtil;
import com.nuvix.util.Vector2D;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * The extension graphics under vmrun: Vector2D's fixed-point results, GraphicsUtil's
 * pixels and regions (checked against MIDP's drawRegion and against the cut rule), the
 * scaled region, the pseudo-transparent draw, the polygon classes and the exceptions.
 */
public class ExtensionRules {
    static final int WHITE = 0xFFFFFF;

    public static void main(String[] args) {
        vectors();
        pixels();
        regions();
        scaled();
        polygons();
        exceptions();
    }

    static String fp(FixedPoint p) {
        return p.getValue() + (p.isInfinite() ? " infinite" : "");
    }

    static void vectors() {
        int[][] normalize = {{196608, 262144}, {0, 0}, {1, 1}, {0x7FFFFFFF, 0x7FFFFFFF}, {-65536, 0}};
        for (int i = 0; i < normalize.length; ++i) {
            FixedPoint x = new FixedPoint(normalize[i][0]);
            FixedPoint y = new FixedPoint(normalize[i][1]);
            Vector2D.normalize(x, y);
            System.out.println("normalize " + normalize[i][0] + "," + normalize[i][1] + " -> " + x.getValue() + ","
                    + y.getValue());
        }
        int big = 32767 * 65536;
        System.out.println("inner 1x1 " + fp(Vector2D.innerProduct(new FixedPoint(0x10000), new FixedPoint(0),
                new FixedPoint(0x10000), new FixedPoint(0))));
        System.out.println("inner max " + fp(Vector2D.innerProduct(new FixedPoint(big), new FixedPoint(big),
                new FixedPoint(big), new FixedPoint(big))));
        System.out.println("outer 2x3 " + fp(Vector2D.outerProduct(new FixedPoint(2 << 16), new FixedPoint(0),
                new FixedPoint(0), new FixedPoint(3 << 16))));
        System.out.println("outer min " + fp(Vector2D.outerProduct(new FixedPoint(-big), new FixedPoint(0),
                new FixedPoint(0), new FixedPoint(big))));
    }

    static int[] argb(Image image) {
        int[] out = new int[image.getWidth() * image.getHeight()];
        image.getRGB(out, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        for (int i = 0; i < out.length; ++i) {
            out[i] &= 0xF8F8F8;
        }
        return out;
    }

    static Image blank(int w, int h) {
        return Image.createImage(w, h);
    }

    /** A 20 x 20 source whose every pixel differs from its neighbours. */
    static Image source(boolean mutable) {
        int[] p = new int[20 * 20];
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                p[y * 20 + x] = 0xFF000000 | (x * 12) << 16 | (y * 12) << 8 | ((x + y) % 2) * 0xF8;
            }
        }
        Image immutable = Image.createRGBImage(p, 20, 20, false);
        if (!mutable) {
            return immutable;
        }
        Image m = Image.createImage(20, 20);
        m.getGraphics().drawImage(immutable, 0, 0, Graphics.TOP | Graphics.LEFT);
        return m;
    }

    static void pixels() {
        Image image = blank(10, 10);
        Graphics g = image.getGraphics();
        g.setColor(0xFF0000);
        g.fillRect(0, 0, 10, 10);
        System.out.println("getPixel of red: " + Integer.toHexString(GraphicsUtil.getPixel(g, 4, 4)));
        g.setColor(0x0000FF);
        g.translate(1, 1);
        g.setClip(2, 2, 3, 3);
        GraphicsUtil.setPixel(g, 0, 0);
        GraphicsUtil.setPixel(g, 3, 3);
        GraphicsUtil.setPixel(g, 4, 2, 0x00FF00);
        GraphicsUtil.setPixel(g, 7, 7, 0x00FF00);
        int[] p = argb(image);
        System.out.println("setPixel outside the clip: " + Integer.toHexString(p[1 * 10 + 1]) + ", inside: "
                + Integer.toHexString(p[4 * 10 + 4]) + ", coloured: " + Integer.toHexString(p[3 * 10 + 5])
                + ", coloured outside: " + Integer.toHexString(p[8 * 10 + 8]) + ", colour kept: "
                + Integer.toHexString(g.getColor()));
    }

    static void regions() {
        int[] anchors = {Graphics.TOP | Graphics.LEFT, Graphics.HCENTER | Graphics.VCENTER,
                Graphics.BOTTOM | Graphics.RIGHT, 0};
        int[][] regions = {{0, 0, 20, 20}, {3, 5, 9, 6}, {11, 2, 7, 13}};
        int cases = 0;
        int wrong = 0;
        for (int m = 0; m < 2; ++m) {
            Image src = source(m == 1);
            for (int t = 0; t < 8; ++t) {
                for (int a = 0; a < anchors.length; ++a) {
                    for (int r = 0; r < regions.length; ++r) {
                        int[] q = regions[r];
                        Image mine = blank(40, 40);
                        Image midp = blank(40, 40);
                        Graphics g1 = mine.getGraphics();
                        Graphics g2 = midp.getGraphics();
                        g1.translate(2, 1);
                        g2.translate(2, 1);
                        GraphicsUtil.drawRegion(g1, src, q[0], q[1], q[2], q[3], t, 18, 19,
                                anchors[a] == 0 ? Graphics.TOP | Graphics.LEFT : anchors[a]);
                        g2.drawRegion(src, q[0], q[1], q[2], q[3], t, 18, 19,
                                anchors[a] == 0 ? Graphics.TOP | Graphics.LEFT : anchors[a]);
                        ++cases;
                        if (!same(argb(mine), argb(midp))) {
                            ++wrong;
                            System.out.println("region " + t + " anchor " + anchors[a] + " region " + r);
                        }
                    }
                }
            }
        }
        System.out.println("drawRegion as MIDP draws it, every transform, anchor and source kind: " + cases
                + " cases, " + wrong + " wrong");
        // A region reaching 4 columns left of the image: columns 0-5 at x 4-9.
        Image src = source(false);
        Image out = blank(20, 20);
        GraphicsUtil.drawRegion(out.getGraphics(), src, -4, 0, 10, 10, 0, 0, 0, Graphics.TOP | Graphics.LEFT);
        int[] shown = argb(out);
        int[] s = argb(src);
        boolean ok = true;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                int expected = x >= 4 && x <= 9 && y < 10 ? s[y * 20 + x - 4] : WHITE & 0xF8F8F8;
                ok &= shown[y * 20 + x] == expected;
            }
        }
        System.out.println("region -4,0 10x10 at 0,0: columns 0-5 at x 4-9: " + ok);
        Image turned = blank(60, 30);
        GraphicsUtil.drawRegion(turned.getGraphics(), src, 0, 0, 10, 20, 5, 40, 0, Graphics.RIGHT | Graphics.TOP);
        System.out.println("ROT90 10x20 with RIGHT|TOP at x 40 covers x " + bounds(argb(turned), 60, 30));
        Image self = source(true);
        GraphicsUtil.drawRegion(self.getGraphics(), self, 0, 0, 10, 10, 0, 5, 0, Graphics.TOP | Graphics.LEFT);
        int[] after = argb(self);
        boolean shifted = true;
        for (int y = 0; y < 10; ++y) {
            for (int x = 5; x < 15; ++x) {
                shifted &= after[y * 20 + x] == s[y * 20 + x - 5];
            }
        }
        System.out.println("overlapping copy within one image: " + shifted);
    }

    static boolean same(int[] a, int[] b) {
        for (int i = 0; i < a.length; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    /** x1-x2,y1-y2 of the pixels that are not white. */
    static String bounds(int[] p, int w, int h) {
        int x1 = w;
        int y1 = h;
        int x2 = -1;
        int y2 = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (p[y * w + x] != (WHITE & 0xF8F8F8)) {
                    x1 = Math.min(x1, x);
                    y1 = Math.min(y1, y);
                    x2 = Math.max(x2, x);
                    y2 = Math.max(y2, y);
                }
            }
        }
        return x1 + "-" + x2 + ", y " + y1 + "-" + y2;
    }

    static void scaled() {
        int[] p = new int[16];
        for (int i = 0; i < 16; ++i) {
            p[i] = 0xFF000000 | (i * 16) << 16 | (255 - i * 16) << 8;
        }
        Image src = Image.createRGBImage(p, 4, 4, false);
        int[] s = argb(src);
        int wrong = 0;
        for (int t = 0; t < 8; ++t) {
            Image out = blank(20, 20);
            GraphicsUtil.drawRegion(out.getGraphics(), src, 0, 0, 4, 4, t, 3, 2, 8, 12, Graphics.TOP | Graphics.LEFT,
                    GraphicsUtil.SCALE_NEAREST);
            int[] shown = argb(out);
            // The turned 4 x 4 picture scaled to 8 x 12: nearest pixel.
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    int expected = WHITE & 0xF8F8F8;
                    if (x >= 3 && x < 11 && y >= 2 && y < 14) {
                        int tx = (x - 3) * 4 / 8;
                        int ty = (y - 2) * 4 / 12;
                        int[] sp = untransform(t, 4, 4, tx, ty);
                        expected = s[sp[1] * 4 + sp[0]];
                    }
                    if (shown[y * 20 + x] != expected) {
                        ++wrong;
                    }
                }
            }
        }
        System.out.println("scaled region, every transform: " + wrong + " pixels wrong");
        // Regions reaching past the image, doubled: only the image's part of the region shows,
        // where the doubled region puts it.
        int[][] regions = {{-2, 0, 4, 4}, {1, -1, 4, 4}, {2, 2, 4, 4}, {-1, -1, 6, 6}};
        int cutWrong = 0;
        for (int r = 0; r < regions.length; ++r) {
            int[] q = regions[r];
            for (int t = 0; t < 8; ++t) {
                Image out = blank(20, 20);
                GraphicsUtil.drawRegion(out.getGraphics(), src, q[0], q[1], q[2], q[3], t, 3, 2, 2 * q[2], 2 * q[3],
                        Graphics.TOP | Graphics.LEFT, GraphicsUtil.SCALE_NEAREST);
                int[] shown = argb(out);
                for (int y = 0; y < 20; ++y) {
                    for (int x = 0; x < 20; ++x) {
                        int expected = WHITE & 0xF8F8F8;
                        if (x >= 3 && x < 3 + 2 * q[2] && y >= 2 && y < 2 + 2 * q[3]) {
                            int[] rp = untransform(t, q[2], q[3], (x - 3) / 2, (y - 2) / 2);
                            int ix = q[0] + rp[0];
                            int iy = q[1] + rp[1];
                            if (ix >= 0 && iy >= 0 && ix < 4 && iy < 4) {
                                expected = s[iy * 4 + ix];
                            }
                        }
                        if (shown[y * 20 + x] != expected) {
                            ++cutWrong;
                        }
                    }
                }
            }
        }
        System.out.println("scaled regions past the image, every transform: " + cutWrong + " pixels wrong");
        Image out = blank(10, 10);
        GraphicsUtil.drawPseudoTransparentImage(out.getGraphics(), src, 5, 5, Graphics.HCENTER | Graphics.VCENTER,
                (short) 0, 240);
        System.out.println("pseudo-transparent at level 240, centred on 5,5: " + bounds(argb(out), 10, 10));
    }

    /** The source pixel of turned-picture pixel (tx, ty) for a w x h source (MIDP transforms). */
    static int[] untransform(int t, int w, int h, int tx, int ty) {
        switch (t) {
        case 0: return new int[] {tx, ty};
        case 1: return new int[] {tx, h - 1 - ty};
        case 2: return new int[] {w - 1 - tx, ty};
        case 3: return new int[] {w - 1 - tx, h - 1 - ty};
        case 4: return new int[] {ty, tx};
        case 5: return new int[] {ty, h - 1 - tx};
        case 6: return new int[] {w - 1 - ty, tx};
        default: return new int[] {w - 1 - ty, h - 1 - tx};
        }
    }

    static int ink(Image image) {
        int[] p = argb(image);
        int n = 0;
        for (int i = 0; i < p.length; ++i) {
            n += p[i] != (WHITE & 0xF8F8F8) ? 1 : 0;
        }
        return n;
    }

    static boolean inked(Image image, int x, int y) {
        return argb(image)[y * image.getWidth() + x] != (WHITE & 0xF8F8F8);
    }

    static void polygons() {
        EnhancedGraphics eg = new EnhancedGraphics();
        System.out.println("anti-alias " + eg.isSupportedAntiAlias() + ", vertices " + eg.getMaxNumVerticesForPolygon()
                + " and " + com.quor.lcdui.EnhancedGraphics.getMaxNumVerticesForPolygon());
        Image tri = blank(20, 20);
        Graphics g = tri.getGraphics();
        g.setColor(0);
        com.quor.lcdui.EnhancedGraphics.fillPolygon(g, new int[] {99, 99, 2, 12, 2, 99}, new int[] {99, 99, 2, 2, 12,
                99}, 2, 3);
        System.out.println("triangle of elements 2-4: inside " + inked(tri, 4, 4) + ", outside " + inked(tri, 11, 11)
                + ", beyond " + inked(tri, 15, 15));
        Image one = blank(10, 10);
        eg.fillPolygon(one.getGraphics(), new int[] {3}, new int[] {3}, 1);
        Image flat = blank(10, 10);
        eg.fillPolygon(flat.getGraphics(), new int[] {1, 8}, new int[] {4, 4}, 2);
        Image slant = blank(10, 10);
        eg.fillPolygon(slant.getGraphics(), new int[] {1, 1}, new int[] {1, 8}, 2);
        System.out.println("one vertex " + ink(one) + ", two on a row " + ink(flat) + ", two on rows 1-8 " + ink(slant));
        Image star = blank(40, 40);
        Graphics sg = star.getGraphics();
        sg.setColor(0);
        eg.fillPolygon(sg, new int[] {20, 31, 2, 38, 9}, new int[] {2, 37, 15, 15, 37}, 5);
        System.out.println("star: centre " + inked(star, 20, 21) + ", a point " + inked(star, 20, 6));
        Image open = blank(20, 20);
        Image closed = blank(20, 20);
        int[] xs = {2, 15, 15};
        int[] ys = {2, 2, 15};
        eg.drawPolyline(open.getGraphics(), xs, ys, 3, false);
        eg.drawPolyline(closed.getGraphics(), xs, ys, 3, true);
        System.out.println("polyline open " + inked(open, 8, 8) + ", closed " + inked(closed, 8, 8));
    }

    static final String[] ATTEMPTS = {"getPixel(null)", "drawRegion anchor LEFT", "drawRegion anchor TOP|LEFT|BASELINE",
            "drawRegion transform 8", "drawRegion null image", "scaled mode 3", "pseudo level 0", "pseudo level 241",
            "fillPolygon 17 vertices", "quor fillPolygon offset past the end", "drawPolyline -1 points",
            "drawRegion anchor HCENTER|VCENTER", "drawRegion anchor 0"};

    static void attempt(int i, Graphics g, Image img) {
        switch (i) {
        case 0: GraphicsUtil.getPixel(null, 0, 0); break;
        case 1: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 0, 0, 0, Graphics.LEFT); break;
        case 2: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 0, 0, 0, 84); break;
        case 3: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 8, 0, 0, 20); break;
        case 4: GraphicsUtil.drawRegion(g, null, 0, 0, 2, 2, 0, 0, 0, 20); break;
        case 5: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 0, 0, 0, 4, 4, 20, 3); break;
        case 6: GraphicsUtil.drawPseudoTransparentImage(g, img, 0, 0, 20, (short) 0, 0); break;
        case 7: GraphicsUtil.drawPseudoTransparentImage(g, img, 0, 0, 20, (short) 0, 241); break;
        case 8: new EnhancedGraphics().fillPolygon(g, new int[17], new int[17], 17); break;
        case 9: com.quor.lcdui.EnhancedGraphics.fillPolygon(g, new int[4], new int[4], 2, 3); break;
        case 10: new EnhancedGraphics().drawPolyline(g, new int[4], new int[4], -1, false); break;
        case 11: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 0, 0, 0, 3); break;
        default: GraphicsUtil.drawRegion(g, img, 0, 0, 2, 2, 0, 0, 0, 0); break;
        }
    }

    static void exceptions() {
        Image target = blank(10, 10);
        Image img = source(false);
        for (int i = 0; i < ATTEMPTS.length; ++i) {
            String result = "no exception";
            try {
                attempt(i, target.getGraphics(), img);
            } catch (RuntimeException e) {
                result = e.getClass().getName();
            }
            System.out.println(ATTEMPTS[i] + " -> " + result);
        }
    }
}
