public class Objects {
    interface Shape {
        int area();
    }

    static class Square implements Shape {
        int side;
        Square(int side) { this.side = side; }
        public int area() { return side * side; }
        public String toString() { return "Square" + side; }
    }

    static class Rect extends Square {
        int other;
        Rect(int a, int b) { super(a); other = b; }
        public int area() { return side * other; }
    }

    static class Init {
        static int value;
        static {
            System.out.println("Init runs");
            value = 42;
        }
    }

    public static void main(String[] args) {
        Shape[] shapes = new Shape[] { new Square(3), new Rect(2, 5) };
        int total = 0;
        for (int i = 0; i < shapes.length; i++) {
            total += shapes[i].area();
        }
        System.out.println(total);
        System.out.println(shapes[0]);
        System.out.println(shapes[1] instanceof Square);
        System.out.println("before");
        System.out.println(Init.value);
        System.out.println(Init.value + 1);
        int[][] grid = new int[3][4];
        grid[2][3] = 9;
        System.out.println(grid[2][3] + grid.length + grid[0].length);
        char[] cs = { 'a', 'b', 'c' };
        System.out.println(new String(cs, 1, 2));
        StringBuffer sb = new StringBuffer();
        sb.append("x=").append(17).append(',').append(true);
        System.out.println(sb.toString());
        String s = "hello world";
        System.out.println(s.length() + " " + s.indexOf('w') + " " + s.substring(6) + " " + s.equals("hello world"));
        try {
            int[] a = new int[2];
            a[2] = 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("bounds");
        }
        try {
            Object o = "str";
            Integer n = (Integer) o;
            System.out.println(n);
        } catch (ClassCastException e) {
            System.out.println("cast");
        }
        try {
            Shape none = null;
            none.area();
        } catch (NullPointerException e) {
            System.out.println("npe");
        }
        try {
            throw new IllegalStateException("mine");
        } catch (RuntimeException e) {
            System.out.println(e.getMessage());
        } finally {
            System.out.println("finally");
        }
        Object lock = new Object();
        synchronized (lock) {
            System.out.println("locked");
        }
    }
}
