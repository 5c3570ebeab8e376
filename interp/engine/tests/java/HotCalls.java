// Hot loops over quickened code: virtual and interface call sites that stay on one
// receiver class, alternate between classes or see many; more distinct sites than the
// call-site ring holds, so early sites are put back and quickened again; field, static,
// array and type-check quick forms; exceptions raised by quickened instructions.
public class HotCalls {
    interface Measured {
        int measure(int k);
    }

    static abstract class Shape implements Measured {
        int side;
        long weight;
        Shape next;
        static long created;
        static Shape last;

        Shape(int side) {
            this.side = side;
            weight = side * 1000000007L;
            created++;
            last = this;
        }

        abstract int area();

        int inherited() {
            return side + 1;
        }

        public int measure(int k) {
            return side * k;
        }
    }

    static class Square extends Shape {
        Square(int s) { super(s); }
        int area() { return side * side; }
    }

    static final class Rect extends Shape {
        int other;
        Rect(int s, int o) { super(s); other = o; }
        int area() { return side * other; }
        public int measure(int k) { return other - k; }
    }

    static class Tiny extends Square {
        Tiny() { super(1); }
        int inherited() { return -7; }
    }

    static class Holder {
        static int seen;
        static {
            seen = 41;
        }
    }

    static int round0(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round1(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round2(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round3(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round4(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round5(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round6(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round7(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round8(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round9(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round10(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round11(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round12(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round13(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round14(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round15(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round16(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round17(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round18(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round19(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round20(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round21(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round22(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round23(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round24(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round25(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round26(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round27(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round28(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round29(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round30(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round31(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round32(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round33(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round34(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round35(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round36(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round37(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round38(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }
    static int round39(Shape a, Shape b, Shape[] all, int k) {
        int s = a.area() + b.area();
        s += all[k % all.length].area();
        Shape[] fresh = new Shape[1 + (k & 1)];
        s += fresh.length;
        s += ((Measured) b).measure(k);
        return s;
    }

    static int alternate(Shape[] shapes, int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            Shape s = shapes[i % shapes.length];
            sum += s.inherited();
            sum += s.area();
            sum ^= s.measure(i);
            sum += ((Measured) s).measure(i & 7);
        }
        return sum;
    }

    public static void main(String[] args) {
        Shape[] shapes = { new Square(3), new Rect(2, 5), new Tiny() };
        long total = 0;
        for (int r = 0; r < 60; r++) {
            total += round0(shapes[(r + 0) % 3], shapes[(r + 0 + 1) % 3], shapes, r + 0);
            total += round1(shapes[(r + 1) % 3], shapes[(r + 1 + 1) % 3], shapes, r + 1);
            total += round2(shapes[(r + 2) % 3], shapes[(r + 2 + 1) % 3], shapes, r + 2);
            total += round3(shapes[(r + 3) % 3], shapes[(r + 3 + 1) % 3], shapes, r + 3);
            total += round4(shapes[(r + 4) % 3], shapes[(r + 4 + 1) % 3], shapes, r + 4);
            total += round5(shapes[(r + 5) % 3], shapes[(r + 5 + 1) % 3], shapes, r + 5);
            total += round6(shapes[(r + 6) % 3], shapes[(r + 6 + 1) % 3], shapes, r + 6);
            total += round7(shapes[(r + 7) % 3], shapes[(r + 7 + 1) % 3], shapes, r + 7);
            total += round8(shapes[(r + 8) % 3], shapes[(r + 8 + 1) % 3], shapes, r + 8);
            total += round9(shapes[(r + 9) % 3], shapes[(r + 9 + 1) % 3], shapes, r + 9);
            total += round10(shapes[(r + 10) % 3], shapes[(r + 10 + 1) % 3], shapes, r + 10);
            total += round11(shapes[(r + 11) % 3], shapes[(r + 11 + 1) % 3], shapes, r + 11);
            total += round12(shapes[(r + 12) % 3], shapes[(r + 12 + 1) % 3], shapes, r + 12);
            total += round13(shapes[(r + 13) % 3], shapes[(r + 13 + 1) % 3], shapes, r + 13);
            total += round14(shapes[(r + 14) % 3], shapes[(r + 14 + 1) % 3], shapes, r + 14);
            total += round15(shapes[(r + 15) % 3], shapes[(r + 15 + 1) % 3], shapes, r + 15);
            total += round16(shapes[(r + 16) % 3], shapes[(r + 16 + 1) % 3], shapes, r + 16);
            total += round17(shapes[(r + 17) % 3], shapes[(r + 17 + 1) % 3], shapes, r + 17);
            total += round18(shapes[(r + 18) % 3], shapes[(r + 18 + 1) % 3], shapes, r + 18);
            total += round19(shapes[(r + 19) % 3], shapes[(r + 19 + 1) % 3], shapes, r + 19);
            total += round20(shapes[(r + 20) % 3], shapes[(r + 20 + 1) % 3], shapes, r + 20);
            total += round21(shapes[(r + 21) % 3], shapes[(r + 21 + 1) % 3], shapes, r + 21);
            total += round22(shapes[(r + 22) % 3], shapes[(r + 22 + 1) % 3], shapes, r + 22);
            total += round23(shapes[(r + 23) % 3], shapes[(r + 23 + 1) % 3], shapes, r + 23);
            total += round24(shapes[(r + 24) % 3], shapes[(r + 24 + 1) % 3], shapes, r + 24);
            total += round25(shapes[(r + 25) % 3], shapes[(r + 25 + 1) % 3], shapes, r + 25);
            total += round26(shapes[(r + 26) % 3], shapes[(r + 26 + 1) % 3], shapes, r + 26);
            total += round27(shapes[(r + 27) % 3], shapes[(r + 27 + 1) % 3], shapes, r + 27);
            total += round28(shapes[(r + 28) % 3], shapes[(r + 28 + 1) % 3], shapes, r + 28);
            total += round29(shapes[(r + 29) % 3], shapes[(r + 29 + 1) % 3], shapes, r + 29);
            total += round30(shapes[(r + 30) % 3], shapes[(r + 30 + 1) % 3], shapes, r + 30);
            total += round31(shapes[(r + 31) % 3], shapes[(r + 31 + 1) % 3], shapes, r + 31);
            total += round32(shapes[(r + 32) % 3], shapes[(r + 32 + 1) % 3], shapes, r + 32);
            total += round33(shapes[(r + 33) % 3], shapes[(r + 33 + 1) % 3], shapes, r + 33);
            total += round34(shapes[(r + 34) % 3], shapes[(r + 34 + 1) % 3], shapes, r + 34);
            total += round35(shapes[(r + 35) % 3], shapes[(r + 35 + 1) % 3], shapes, r + 35);
            total += round36(shapes[(r + 36) % 3], shapes[(r + 36 + 1) % 3], shapes, r + 36);
            total += round37(shapes[(r + 37) % 3], shapes[(r + 37 + 1) % 3], shapes, r + 37);
            total += round38(shapes[(r + 38) % 3], shapes[(r + 38 + 1) % 3], shapes, r + 38);
            total += round39(shapes[(r + 39) % 3], shapes[(r + 39 + 1) % 3], shapes, r + 39);
        }
        System.out.println("rounds " + total);

        // One class, two classes sharing a method, and three classes with their own.
        Shape[] one = { new Square(4) };
        Shape[] two = { new Square(2), new Rect(3, 3) };
        Shape[] three = { new Square(2), new Rect(3, 4), new Tiny() };
        System.out.println("one " + alternate(one, 3000));
        System.out.println("two " + alternate(two, 3000));
        System.out.println("three " + alternate(three, 3001));

        // Fields of every width through the quick forms, many times over.
        Rect r = new Rect(1, 2);
        long w = 0;
        for (int i = 0; i < 5000; i++) {
            r.side = i;
            r.weight += r.side;
            r.next = (i & 1) == 0 ? r : null;
            if (r.next != null) w += r.weight;
            Shape.created += 2;
        }
        System.out.println("fields " + r.side + " " + r.weight + " " + w + " " + Shape.created);
        System.out.println("static " + (Shape.last == shapes[2] ? "old" : "new") + " " + Holder.seen);

        // Type checks and arrays.
        Object[] things = { "s", shapes[0], shapes[1], new int[2], null };
        int casts = 0;
        for (int i = 0; i < 2000; i++) {
            Object o = things[i % things.length];
            if (o instanceof Shape) casts += ((Shape) o).side;
            if (o instanceof Measured) casts++;
            if (o instanceof int[]) casts += ((int[]) o).length;
            int[][] grid = new int[2][i % 3];
            casts += grid[1].length;
        }
        System.out.println("casts " + casts);

        // Exceptions from quickened instructions, before and after the site is quick.
        int caught = 0;
        for (int i = 0; i < 4; i++) {
            Shape s = i % 2 == 0 ? shapes[0] : null;
            try {
                caught += s.area();
            } catch (NullPointerException e) {
                caught += 100;
            }
            try {
                Object o = things[i];
                caught += ((Rect) o).other;
            } catch (ClassCastException e) {
                caught += 1000;
            }
            try {
                Shape[] bad = new Shape[1 - i];
                caught += bad.length;
            } catch (NegativeArraySizeException e) {
                caught += 10000;
            }
        }
        System.out.println("caught " + caught);
    }
}
