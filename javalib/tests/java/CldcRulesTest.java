import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;
import java.util.Vector;

/**
 * Library rules where the handset and the desktop agree: exception text, string ranges,
 * calendar fields combined late, thread names, bounds checked before copying.
 */
public class CldcRulesTest {
    static class Custom extends Exception {
        Custom(String message) {
            super(message);
        }
    }

    static class Quiet extends RuntimeException {
        public String getMessage() {
            return "from getMessage";
        }
    }

    static void show(String what, Throwable t) {
        System.out.println(what + ": " + t.getClass().getName());
    }

    public static void main(String[] args) throws Exception {
        // toString names the throwable's own class, with ": message" when there is one.
        Throwable[] throwables = {
            new RuntimeException("boom"), new RuntimeException(), new Error("e"), new Throwable("t"),
            new IllegalStateException("state"), new Custom("mine"), new Custom(null), new Quiet(),
            new StringIndexOutOfBoundsException(7), new ArrayIndexOutOfBoundsException("idx"),
        };
        for (int i = 0; i < throwables.length; i++) {
            System.out.println(throwables[i]);
        }

        // new String(bytes, off, len) checks the range before decoding.
        byte[] abc = "abc".getBytes();
        int[][] ranges = { {1, 5}, {-1, 1}, {0, -1}, {2, Integer.MAX_VALUE}, {4, 0}, {3, 0}, {0, 3}, {1, 2} };
        for (int i = 0; i < ranges.length; i++) {
            String what = "String(b, " + ranges[i][0] + ", " + ranges[i][1] + ")";
            try {
                System.out.println(what + " = \"" + new String(abc, ranges[i][0], ranges[i][1]) + "\"");
            } catch (RuntimeException e) {
                show(what, e);
            }
            try {
                System.out.println(what + " UTF-8 = \"" + new String(abc, ranges[i][0], ranges[i][1], "UTF-8") + "\"");
            } catch (RuntimeException e) {
                show(what + " UTF-8", e);
            }
        }
        try {
            new String((byte[]) null, 0, 1);
        } catch (RuntimeException e) {
            show("String(null, 0, 1)", e);
        }

        // Calendar fields set in any order are combined when the time is next needed.
        int[][] orders = { {Calendar.MONTH, Calendar.DAY_OF_MONTH, Calendar.YEAR},
                           {Calendar.YEAR, Calendar.MONTH, Calendar.DAY_OF_MONTH},
                           {Calendar.DAY_OF_MONTH, Calendar.YEAR, Calendar.MONTH} };
        for (int i = 0; i < orders.length; i++) {
            Calendar c = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
            c.setTime(new Date(1000000000000L));
            for (int k = 0; k < 3; k++) {
                int field = orders[i][k];
                c.set(field, field == Calendar.MONTH ? Calendar.FEBRUARY : field == Calendar.YEAR ? 2004 : 29);
            }
            System.out.println("order " + i + ": " + c.getTime().getTime() + " " + c.get(Calendar.YEAR) + "-"
                + (c.get(Calendar.MONTH) + 1) + "-" + c.get(Calendar.DAY_OF_MONTH) + " day " + c.get(Calendar.DAY_OF_WEEK));
        }

        // Unnamed threads are numbered in creation order; a null name is refused.
        Thread first = new Thread();
        Thread named = new Thread("worker");
        Thread second = new Thread(new Runnable() {
            public void run() {
            }
        });
        System.out.println(first.getName() + " " + named.getName() + " " + second.getName());
        try {
            new Thread((String) null);
            System.out.println("null name accepted");
        } catch (NullPointerException e) {
            show("Thread(null)", e);
        }

        // copyInto checks the bounds first and leaves a too-short array untouched.
        Vector v = new Vector();
        v.addElement("a");
        v.addElement("b");
        v.addElement("c");
        String[] shortArray = {"x", "y"};
        try {
            v.copyInto(shortArray);
        } catch (RuntimeException e) {
            show("copyInto", e);
        }
        System.out.println(shortArray[0] + shortArray[1]);
        Object[] room = new Object[4];
        v.copyInto(room);
        System.out.println(room[0] + " " + room[2] + " " + room[3]);

        // wait(millis, nanos) validates its arguments and waits.
        Object lock = new Object();
        synchronized (lock) {
            lock.wait(1, 500);
            try {
                lock.wait(0, 1000000);
            } catch (IllegalArgumentException e) {
                show("wait(0, 1000000)", e);
            }
            try {
                lock.wait(-1, 0);
            } catch (IllegalArgumentException e) {
                show("wait(-1, 0)", e);
            }
        }
        System.gc();
        System.out.println("done");
    }
}
