import com.corvane.extension.EnhancedGraphics;
import com.nuvix.util.GraphicsUtil;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

/**
 * Drawing calls whose coordinates, sizes or translation lie at the ends of the int range,
 * one row each on a fresh white 16 x 16 mutable image. A row prints what it drew (the
 * count and bounding box of the pixels that are no longer white) or the exception it
 * threw. The translated coordinates wrap as Java's int arithmetic does, so a few rows land
 * inside the image although every number they pass is far outside it.
 */
public class IntExtremeDrawing {
    static final int MIN = Integer.MIN_VALUE, MAX = Integer.MAX_VALUE;
    static final int TL = Graphics.TOP | Graphics.LEFT, BR = Graphics.BOTTOM | Graphics.RIGHT;
    static final int CENTER = Graphics.HCENTER | Graphics.VCENTER;

    static final String[] ROWS = {
        "translate(-1,-1) fillRect(MIN,0,1,1)",
        "translate(MIN,0) fillRect(MIN+3,2,2,2)",
        "translate(MAX,MAX) fillRect(MAX,MAX,4,4)",
        "fillRect(MAX,MAX,MAX,MAX)",
        "fillRect(MIN,MIN,MAX,MAX)",
        "fillRect(-5,-5,MAX,MAX)",
        "translate(1,1) fillRect(MAX,MAX,1,1)",
        "translate(-1,-1) drawLine(MIN,0,MIN,5)",
        "translate(1,1) drawLine(MAX,MAX,MAX,0)",
        "translate(MIN,MIN) drawLine(MIN+2,MIN+2,MIN+5,MIN+2)",
        "translate(-1,-1) drawRect(MIN,MIN,MAX,MAX)",
        "drawRect(2,2,MAX,MAX)",
        "translate(MAX,0) drawRect(MIN+2,2,3,3)",
        "translate(-1,-1) drawRoundRect(MIN,0,4,4,2,2)",
        "translate(-1,-1) fillRoundRect(MIN,0,4,4,2,2)",
        "translate(MIN,MIN) fillRoundRect(MIN+2,MIN+2,6,6,4,4)",
        "drawRoundRect(MAX,MAX,MAX,MAX,MAX,MAX)",
        "translate(-1,-1) drawArc(MIN,0,8,8,0,360)",
        "translate(-1,-1) fillArc(MIN,0,8,8,0,360)",
        "translate(MIN,MIN) fillArc(MIN+2,MIN+2,8,8,0,360)",
        "fillArc(MAX,MAX,MAX,MAX,MIN,MAX)",
        "translate(1,1) fillTriangle(MAX,0,MAX,5,0,5)",
        "translate(MIN,MIN) fillTriangle(MIN+1,MIN+1,MIN+9,MIN+1,MIN+1,MIN+9)",
        "translate(-1,-1) drawImage(MIN,MIN,TOP|LEFT)",
        "drawImage(MIN,MIN,BOTTOM|RIGHT)",
        "drawImage(MIN,MIN,HCENTER|VCENTER)",
        "translate(MIN,MIN) drawImage(MIN+2,MIN+2,TOP|LEFT)",
        "translate(1,1) drawImage(mutable,MAX,MAX,TOP|LEFT)",
        "drawRegion(0,0,4,2,t,MAX-1,MAX-1,TOP|LEFT) for t 0..7",
        "drawRegion(0,0,4,2,t,MIN,MIN,BOTTOM|RIGHT) for t 0..7",
        "translate(MAX,MAX) drawRegion(0,0,4,2,t,MIN+3,MIN+3,TOP|LEFT) for t 0..7",
        "translate(1,1) drawRegion(1,1,3,2,t,MAX,MAX,HCENTER|VCENTER) for t 0..7",
        "translate(-1,-1) drawRGB(0,4,MIN,MIN,4,4)",
        "drawRGB(0,4,MAX-1,MAX-1,4,4)",
        "translate(MIN,MIN) drawRGB(0,-4,MIN+3,MIN+3,4,4) offset 12",
        "drawRGB(0,4,MIN,MIN,MAX,MAX)",
        "translate(-1,-1) copyArea(1,1,4,4,MIN,0,TOP|LEFT)",
        "copyArea(0,0,4,4,MIN,MIN,BOTTOM|RIGHT)",
        "copyArea(0,0,4,4,MAX,MAX,TOP|LEFT)",
        "translate(MIN,MIN) copyArea(MIN,MIN,4,4,MIN+8,MIN+8,TOP|LEFT)",
        "copyArea(0,0,MAX,MAX,0,0,TOP|LEFT)",
        "translate(-1,-1) setClip(MIN,MIN,MAX,MAX) fillRect(1,1,16,16)",
        "translate(MAX,MAX) setClip(MIN+2,MIN+2,4,4) fillRect(MIN,MIN,MAX,MAX)",
        "clipRect(MAX,MAX,MAX,MAX) fillRect(0,0,16,16)",
        "translate(1,1) clipRect(MIN,MIN,MAX,MAX) fillRect(-1,-1,16,16)",
        "translate(-1,-1) drawString(MIN,MIN,TOP|LEFT)",
        "drawString(MIN,MIN,BASELINE|RIGHT)",
        "drawString(MAX,MAX,TOP|HCENTER)",
        "translate(MIN,0) drawChar(MIN+2,2,TOP|LEFT)",
        "translate(1,1) Sprite at (MAX,MAX) paint",
        "translate(MIN,MIN) Sprite at (MIN+3,MIN+3) paint",
        "Sprite ref pixel (1,1) at (MAX,MAX): getRefPixelX, getRefPixelY",
        "Sprite ref pixel (2,2) setRefPixelPosition(MIN,MIN): getX, getY",
        "Sprite TRANS_ROT90 at (MAX,MAX) paint",
        "translate(-1,-1) TiledLayer at (MIN,MIN) paint",
        "translate(MAX,MAX) TiledLayer at (MIN+3,MIN+3) paint",
        "translate(-1,0) GraphicsUtil.getPixel(MIN,0)",
        "translate(MIN,MIN) GraphicsUtil.getPixel(MIN+4,MIN+4)",
        "translate(-1,-1) GraphicsUtil.setPixel(MIN,MIN)",
        "translate(MIN,MIN) GraphicsUtil.setPixel(MIN+3,MIN+3)",
        "translate(MIN,MIN) GraphicsUtil.setPixel(MIN+5,MIN+5,red)",
        "translate(1,1) GraphicsUtil.drawRegion(0,0,4,2,t,MAX,MAX,TOP|LEFT) for t 0..7",
        "translate(MIN,MIN) GraphicsUtil.drawRegion(0,0,4,2,t,MIN+2,MIN+2,TOP|LEFT) for t 0..7",
        "GraphicsUtil.drawRegion(0,0,4,2,0,MIN,MIN,8,8,BOTTOM|RIGHT,0)",
        "translate(MIN,MIN) GraphicsUtil.drawRegion(0,0,4,2,0,MIN+2,MIN+2,8,4,TOP|LEFT,0)",
        "GraphicsUtil.drawPseudoTransparentImage(MIN,MIN,HCENTER|VCENTER)",
        "translate(MIN,MIN) GraphicsUtil.drawPseudoTransparentImage(MIN+2,MIN+2,TOP|LEFT)",
        "EnhancedGraphics.fillPolygon(MIN,MIN MAX,MIN MAX,MAX)",
        "EnhancedGraphics.drawPolyline(MIN,0 MAX,0 MAX,MAX) closed",
    };

    static Image source;
    static Image mutableSource;
    static int[] rgb = new int[16];

    public static void main(String[] args) {
        int[] argb = new int[4 * 4];
        for (int i = 0; i < argb.length; ++i) {
            argb[i] = 0xFF000000 | (i * 0x0F0F0F);
        }
        source = Image.createRGBImage(argb, 4, 4, true);
        mutableSource = Image.createImage(4, 4);
        mutableSource.getGraphics().fillRect(0, 0, 4, 4);
        for (int i = 0; i < rgb.length; ++i) {
            rgb[i] = 0xFF0000FF;
        }
        for (int row = 0; row < ROWS.length; ++row) {
            StringBuffer line = new StringBuffer(ROWS[row]).append(": ");
            int repeats = ROWS[row].endsWith("for t 0..7") ? 8 : 1;
            for (int t = 0; t < repeats; ++t) {
                Image target = Image.createImage(16, 16);
                Graphics g = target.getGraphics();
                g.setColor(0);
                String result;
                try {
                    result = draw(row, t, g, target);
                } catch (RuntimeException e) {
                    result = e.getClass().getName();
                }
                if (result == null) {
                    result = drawn(target);
                }
                line.append(t > 0 ? "; " : "").append(result);
            }
            System.out.println(line.toString());
        }
        System.out.println("done");
    }

    /** The count and bounding box of the pixels that are no longer white. */
    static String drawn(Image image) {
        int[] pixels = new int[16 * 16];
        image.getRGB(pixels, 0, 16, 0, 0, 16, 16);
        int count = 0, left = 16, top = 16, right = -1, bottom = -1;
        for (int i = 0; i < pixels.length; ++i) {
            if ((pixels[i] & 0xFFFFFF) == 0xFFFFFF) {
                continue;
            }
            int x = i % 16, y = i / 16;
            ++count;
            left = Math.min(left, x);
            top = Math.min(top, y);
            right = Math.max(right, x);
            bottom = Math.max(bottom, y);
        }
        if (count == 0) {
            return "nothing";
        }
        return count + " px (" + left + "," + top + ")-(" + right + "," + bottom + ")";
    }

    /** Draws row `row` (with transform t where the row has one); a non-null answer replaces the picture. */
    static String draw(int row, int t, Graphics g, Image target) {
        switch (row) {
            case 0: g.translate(-1, -1); g.fillRect(MIN, 0, 1, 1); break;
            case 1: g.translate(MIN, 0); g.fillRect(MIN + 3, 2, 2, 2); break;
            case 2: g.translate(MAX, MAX); g.fillRect(MAX, MAX, 4, 4); break;
            case 3: g.fillRect(MAX, MAX, MAX, MAX); break;
            case 4: g.fillRect(MIN, MIN, MAX, MAX); break;
            case 5: g.fillRect(-5, -5, MAX, MAX); break;
            case 6: g.translate(1, 1); g.fillRect(MAX, MAX, 1, 1); break;
            case 7: g.translate(-1, -1); g.drawLine(MIN, 0, MIN, 5); break;
            case 8: g.translate(1, 1); g.drawLine(MAX, MAX, MAX, 0); break;
            case 9: g.translate(MIN, MIN); g.drawLine(MIN + 2, MIN + 2, MIN + 5, MIN + 2); break;
            case 10: g.translate(-1, -1); g.drawRect(MIN, MIN, MAX, MAX); break;
            case 11: g.drawRect(2, 2, MAX, MAX); break;
            case 12: g.translate(MAX, 0); g.drawRect(MIN + 2, 2, 3, 3); break;
            case 13: g.translate(-1, -1); g.drawRoundRect(MIN, 0, 4, 4, 2, 2); break;
            case 14: g.translate(-1, -1); g.fillRoundRect(MIN, 0, 4, 4, 2, 2); break;
            case 15: g.translate(MIN, MIN); g.fillRoundRect(MIN + 2, MIN + 2, 6, 6, 4, 4); break;
            case 16: g.drawRoundRect(MAX, MAX, MAX, MAX, MAX, MAX); break;
            case 17: g.translate(-1, -1); g.drawArc(MIN, 0, 8, 8, 0, 360); break;
            case 18: g.translate(-1, -1); g.fillArc(MIN, 0, 8, 8, 0, 360); break;
            case 19: g.translate(MIN, MIN); g.fillArc(MIN + 2, MIN + 2, 8, 8, 0, 360); break;
            case 20: g.fillArc(MAX, MAX, MAX, MAX, MIN, MAX); break;
            case 21: g.translate(1, 1); g.fillTriangle(MAX, 0, MAX, 5, 0, 5); break;
            case 22: g.translate(MIN, MIN); g.fillTriangle(MIN + 1, MIN + 1, MIN + 9, MIN + 1, MIN + 1, MIN + 9); break;
            case 23: g.translate(-1, -1); g.drawImage(source, MIN, MIN, TL); break;
            case 24: g.drawImage(source, MIN, MIN, BR); break;
            case 25: g.drawImage(source, MIN, MIN, CENTER); break;
            case 26: g.translate(MIN, MIN); g.drawImage(source, MIN + 2, MIN + 2, TL); break;
            case 27: g.translate(1, 1); g.drawImage(mutableSource, MAX, MAX, TL); break;
            case 28: g.drawRegion(source, 0, 0, 4, 2, t, MAX - 1, MAX - 1, TL); break;
            case 29: g.drawRegion(source, 0, 0, 4, 2, t, MIN, MIN, BR); break;
            case 30: g.translate(MAX, MAX); g.drawRegion(source, 0, 0, 4, 2, t, MIN + 3, MIN + 3, TL); break;
            case 31: g.translate(1, 1); g.drawRegion(source, 1, 1, 3, 2, t, MAX, MAX, CENTER); break;
            case 32: g.translate(-1, -1); g.drawRGB(rgb, 0, 4, MIN, MIN, 4, 4, false); break;
            case 33: g.drawRGB(rgb, 0, 4, MAX - 1, MAX - 1, 4, 4, false); break;
            case 34: g.translate(MIN, MIN); g.drawRGB(rgb, 12, -4, MIN + 3, MIN + 3, 4, 4, false); break;
            case 35: g.drawRGB(rgb, 0, 4, MIN, MIN, MAX, MAX, false); break;
            case 36: paintCorner(g); g.translate(-1, -1); g.copyArea(1, 1, 4, 4, MIN, 0, TL); break;
            case 37: paintCorner(g); g.copyArea(0, 0, 4, 4, MIN, MIN, BR); break;
            case 38: paintCorner(g); g.copyArea(0, 0, 4, 4, MAX, MAX, TL); break;
            case 39: paintCorner(g); g.translate(MIN, MIN); g.copyArea(MIN, MIN, 4, 4, MIN + 8, MIN + 8, TL); break;
            case 40: paintCorner(g); g.copyArea(0, 0, MAX, MAX, 0, 0, TL); break;
            case 41: g.translate(-1, -1); g.setClip(MIN, MIN, MAX, MAX); g.fillRect(1, 1, 16, 16); break;
            case 42: g.translate(MAX, MAX); g.setClip(MIN + 2, MIN + 2, 4, 4); g.fillRect(MIN, MIN, MAX, MAX); break;
            case 43: g.clipRect(MAX, MAX, MAX, MAX); g.fillRect(0, 0, 16, 16); break;
            case 44: g.translate(1, 1); g.clipRect(MIN, MIN, MAX, MAX); g.fillRect(-1, -1, 16, 16); break;
            case 45: g.translate(-1, -1); g.drawString("Ab", MIN, MIN, TL); break;
            case 46: g.drawString("Ab", MIN, MIN, Graphics.BASELINE | Graphics.RIGHT); break;
            case 47: g.drawString("Ab", MAX, MAX, Graphics.TOP | Graphics.HCENTER); break;
            case 48: g.translate(MIN, 0); g.drawChar('W', MIN + 2, 2, TL); break;
            case 49: g.translate(1, 1); sprite(MAX, MAX).paint(g); break;
            case 50: g.translate(MIN, MIN); sprite(MIN + 3, MIN + 3).paint(g); break;
            case 51: {
                Sprite s = sprite(MAX, MAX);
                s.defineReferencePixel(1, 1);
                s.setPosition(MAX, MAX);
                return s.getRefPixelX() + ", " + s.getRefPixelY();
            }
            case 52: {
                Sprite s = sprite(0, 0);
                s.defineReferencePixel(2, 2);
                s.setRefPixelPosition(MIN, MIN);
                return s.getX() + ", " + s.getY();
            }
            case 53: {
                Sprite s = sprite(MAX, MAX);
                s.setTransform(Sprite.TRANS_ROT90);
                s.paint(g);
                break;
            }
            case 54: g.translate(-1, -1); tiled(MIN, MIN).paint(g); break;
            case 55: g.translate(MAX, MAX); tiled(MIN + 3, MIN + 3).paint(g); break;
            case 56: paintCorner(g); g.translate(-1, 0); return hex(GraphicsUtil.getPixel(g, MIN, 0));
            case 57: paintCorner(g); g.translate(MIN, MIN); return hex(GraphicsUtil.getPixel(g, MIN + 3, MIN + 3))
                    + " " + hex(GraphicsUtil.getPixel(g, MIN + 4, MIN + 4));
            case 58: g.translate(-1, -1); GraphicsUtil.setPixel(g, MIN, MIN); break;
            case 59: g.translate(MIN, MIN); GraphicsUtil.setPixel(g, MIN + 3, MIN + 3); break;
            case 60: g.translate(MIN, MIN); GraphicsUtil.setPixel(g, MIN + 5, MIN + 5, 0xFF0000); break;
            case 61: g.translate(1, 1); GraphicsUtil.drawRegion(g, source, 0, 0, 4, 2, t, MAX, MAX, TL); break;
            case 62: g.translate(MIN, MIN); GraphicsUtil.drawRegion(g, source, 0, 0, 4, 2, t, MIN + 2, MIN + 2, TL); break;
            case 63: GraphicsUtil.drawRegion(g, source, 0, 0, 4, 2, 0, MIN, MIN, 8, 8, BR, 0); break;
            case 64: g.translate(MIN, MIN); GraphicsUtil.drawRegion(g, source, 0, 0, 4, 2, 0, MIN + 2, MIN + 2, 8, 4, TL, 0); break;
            case 65: GraphicsUtil.drawPseudoTransparentImage(g, source, MIN, MIN, CENTER, (short) 0, 120); break;
            case 66: g.translate(MIN, MIN); GraphicsUtil.drawPseudoTransparentImage(g, source, MIN + 2, MIN + 2, TL, (short) 0, 120); break;
            case 67: new EnhancedGraphics().fillPolygon(g, new int[] {MIN, MAX, MAX}, new int[] {MIN, MIN, MAX}, 3); break;
            case 68: new EnhancedGraphics().drawPolyline(g, new int[] {MIN, MAX, MAX}, new int[] {0, 0, MAX}, 3, true); break;
            default: throw new IllegalStateException("no row " + row);
        }
        return null;
    }

    /** A black 4 x 4 square in the top left corner, for the rows that copy or read pixels. */
    static void paintCorner(Graphics g) {
        g.fillRect(0, 0, 4, 4);
        g.setColor(0xFFFFFF);
    }

    static String hex(int colour) {
        return Integer.toHexString(colour & 0xFFFFFF);
    }

    static Sprite sprite(int x, int y) {
        Sprite s = new Sprite(source);
        s.setPosition(x, y);
        return s;
    }

    static TiledLayer tiled(int x, int y) {
        TiledLayer t = new TiledLayer(2, 2, source, 4, 4);
        t.fillCells(0, 0, 2, 2, 1);
        t.setPosition(x, y);
        return t;
    }
}
