package com.ombrel.util;

/**
 * An integer rectangle (x, y, width, height) for clipping and layout. A right or
 * bottom edge that overflows, or comes from a negative size, counts as the largest
 * int. contains includes both edges; a rectangle of width or height 0 counts as a line.
 * The routines are native: the graphics natives share them.
 */
public class Rectangle {
    public int x;
    public int y;
    public int width;
    public int height;

    static {
        initializeFieldIndex();
    }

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

    public static native boolean contains(int x, int y, int width, int height, int px, int py);

    public static native boolean contains(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

    public static native boolean intersects(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

    /** r becomes its intersection with the area; answers r. */
    public static native Rectangle intersection(Rectangle r, int ax, int ay, int aw, int ah);

    /** r becomes the bounding rectangle of itself and the other; answers r. */
    public static native Rectangle union(Rectangle r, int x2, int y2, int w2, int h2);

    private static native boolean initializeFieldIndex();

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
