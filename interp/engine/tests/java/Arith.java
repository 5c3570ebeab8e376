public class Arith {
    static int counter;
    static long big = 1234567890123L;

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    public static void main(String[] args) {
        int min = Integer.MIN_VALUE;
        System.out.println(min / -1);
        System.out.println(min % -1);
        System.out.println(7 / -2);
        System.out.println(-7 % 3);
        System.out.println(1 << 33);
        System.out.println(-1 >>> 28);
        System.out.println(-16 >> 2);
        System.out.println(fib(15));
        long l = big * 3 + 7;
        System.out.println(l == 3703703670376L);
        System.out.println((int) (l >>> 20));
        System.out.println((int) (l % 1000));
        System.out.println(l / 1000 > 0);
        System.out.println((byte) 200);
        System.out.println((short) 70000);
        System.out.println((char) 65);
        for (int i = 0; i < 5; i++) {
            counter += i * i;
        }
        System.out.println(counter);
        switch (counter) {
            case 1: System.out.println("one"); break;
            case 30: System.out.println("thirty"); break;
            default: System.out.println("other");
        }
        switch (counter * 1000) {
            case 10: System.out.println("ten"); break;
            case 30000: System.out.println("30000"); break;
            default: System.out.println("other");
        }
        try {
            System.out.println(1 / (counter - 30));
        } catch (ArithmeticException e) {
            // The handset gives no message here (the desktop says "/ by zero").
            System.out.println("caught " + e.getClass().getName());
        }
    }
}
