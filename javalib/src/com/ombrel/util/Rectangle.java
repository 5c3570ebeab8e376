package com.ombrel.util;

/**
 * An integer rectangle (x, y, width, height) for clipping and layout. A right or
 * bottom edge that overflows, or comes from a negative size, counts as the largest
 * int. contains includes both edges; a rectangle of width or height 0 counts as a line.
 */
public class Rectangle {
    public int x;
    public int y;
    public int width;
    public int height;

    public Rectangle() {
    }

    public Rectangle(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public Rectangle(Rectangle r) {
        this(r.x, r.y, r.width, r.height);
    }

    public void setBounds(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    private static int end(int start, int size) {
        int e = start + size;
        return e < start ? Integer.MAX_VALUE : e;
    }

    public static boolean contains(int x, int y, int width, int height, int px, int py) {
        return x <= px && px <= x + width && y <= py && py <= y + height;
    }

    public static boolean contains(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
        return contains(x1, y1, w1, h1, x2, y2) && contains(x1, y1, w1, h1, x2 + w2, y2 + h2);
    }

    public static boolean intersects(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
        boolean apart = (w1 == 0 ? x1 < x2 : x1 + w1 <= x2)
            || (h1 == 0 ? y1 < y2 : y1 + h1 <= y2)
            || (w2 == 0 ? x2 < x1 : x2 + w2 <= x1)
            || (h2 == 0 ? y2 < y1 : y2 + h2 <= y1);
        return !apart;
    }

    /** r becomes its intersection with the area; answers r. */
    public static Rectangle intersection(Rectangle r, int ax, int ay, int aw, int ah) {
        int right = end(r.x, r.width);
        int bottom = end(r.y, r.height);
        r.x = r.x > ax ? r.x : ax;
        r.y = r.y > ay ? r.y : ay;
        int w = (right < ax + aw ? right : ax + aw) - r.x;
        int h = (bottom < ay + ah ? bottom : ay + ah) - r.y;
        r.width = w > 0 ? w : 0;
        r.height = h > 0 ? h : 0;
        return r;
    }

    /** r becomes the bounding rectangle of itself and the other; answers r. */
    public static Rectangle union(Rectangle r, int x2, int y2, int w2, int h2) {
        if (w2 < 0 || h2 < 0) {
            return r;
        }
        if (r.width < 0 || r.height < 0) {
            r.setBounds(x2, y2, w2, h2);
            return r;
        }
        int right = end(r.x, r.width);
        int right2 = end(x2, w2);
        int bottom = end(r.y, r.height);
        int bottom2 = end(y2, h2);
        if (right2 > right) {
            right = right2;
        }
        if (bottom2 > bottom) {
            bottom = bottom2;
        }
        r.x = r.x < x2 ? r.x : x2;
        r.y = r.y < y2 ? r.y : y2;
        r.width = right - r.x > 0 ? right - r.x : 0;
        r.height = bottom - r.y > 0 ? bottom - r.y : 0;
        return r;
    }

    public boolean contains(int px, int py) {
        return contains(x, y, width, height, px, py);
    }

    public boolean contains(Rectangle r) {
        return contains(x, y, width, height, r.x, r.y, r.width, r.height);
    }

    public boolean intersects(Rectangle r) {
        return intersects(x, y, width, height, r.x, r.y, r.width, r.height);
    }

    /** A new rectangle: the intersection of this and r. */
    public Rectangle intersection(Rectangle r) {
        return intersection(new Rectangle(this), r.x, r.y, r.width, r.height);
    }

    /** A new rectangle: the bounding rectangle of this and r. */
    public Rectangle union(Rectangle r) {
        return union(new Rectangle(this), r.x, r.y, r.width, r.height);
    }

    public boolean isEmpty() {
        return width <= 0 || height <= 0;
    }

    public boolean equals(Object obj) {
        if (!(obj instanceof Rectangle)) {
            return false;
        }
        Rectangle r = (Rectangle) obj;
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }

    public int hashCode() {
        return ((x * 31 + y) * 31 + width) * 31 + height;
    }

    public String toString() {
        return "Rectangle[" + x + "," + y + "," + width + "," + height + "]";
    }
}
