/**
 * Runs one library method with each row of forged arguments in a row: "row N" before a
 * call, "row N ok" or "row N threw CLASS" after it (and after the receiver has used what
 * the call stored), "row N still running" when it has not
 * returned within two seconds (its thread is left to wait), and "done" at the end ("no
 * receiver CLASS" before it when no receiver of an instance method could be made). A
 * child process that stops without "done" names the row it was in. The first argument is
 * the row to start from. An application's run cannot end its VM while a call it left
 * waits: the test ends the child once it printed "done".
 */
public class ForgedCalls {
    /** The calls of one method; each row of arguments is one case of call. */
    public interface Rows {
        int count();

        /** Makes the receiver of an instance method. */
        void prepare() throws Throwable;

        /** The receiver, or null for a static method or a constructor. */
        Object receiver();

        void call(int row) throws Throwable;
    }

    /** Live handles of other kinds, to hand where a native takes a handle of its own. */
    public static final int GRAPHICS_HANDLE = graphicsHandle();
    public static final int COMPONENT_HANDLE = componentHandle();
    public static final int MEDIA_HANDLER = mediaHandler();
    public static final int MIDI_TABLE = midiTable();
    /** Text far longer than any buffer a native keeps. */
    public static final String LONG_TEXT = longText();

    private static final long ROW_MILLIS = 2000;

    static class Label extends com.ombrel.wex.WexLabel {
        Label() {
            super(1);
        }

        int handle() {
            return wexHandle;
        }
    }

    private static int graphicsHandle() {
        try {
            return com.ombrel.wex.WexComponent.getGraphics();
        } catch (Throwable t) {
            return 0;
        }
    }

    private static int componentHandle() {
        try {
            return new Label().handle();
        } catch (Throwable t) {
            return 0;
        }
    }

    private static int mediaHandler() {
        try {
            return com.ombrel.media.core.RealtimeMIDIControl.nativeGetControllerID();
        } catch (Throwable t) {
            return 0;
        }
    }

    private static int midiTable() {
        try {
            return com.ombrel.media.core.MediaMIDIController.nativeGetFuncID(MEDIA_HANDLER);
        } catch (Throwable t) {
            return 0;
        }
    }

    /**
     * Gives a receiver what a call needs to store a value rather than drop it: a list
     * gets an item, so that the setters of item 0 keep what they are given.
     */
    static void ready(Object receiver) {
        try {
            if (receiver instanceof com.ombrel.wex.WexList) {
                ((com.ombrel.wex.WexList) receiver).insertItem(0);
            }
        } catch (Throwable t) {
            // the rows run on a receiver without it
        }
    }

    /** Uses what a call stored: a toolkit component is painted after every row. */
    static void use(Object receiver) {
        try {
            if (receiver instanceof com.ombrel.wex.WexComponent) {
                ((com.ombrel.wex.WexComponent) receiver).paint(GRAPHICS_HANDLE);
            }
        } catch (Throwable t) {
            // the row's own outcome is what counts
        }
    }

    private static String longText() {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < 70000; i++) {
            b.append((char) ('a' + i % 26));
        }
        return b.toString();
    }

    /** Bytes that no parser takes for a header of its own. */
    public static byte[] bytes() {
        byte[] b = new byte[64];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) 0xFF;
        }
        return b;
    }

    static class Call implements Runnable {
        private final Rows rows;
        private final int row;
        private boolean finished;
        private String outcome = "ok";

        Call(Rows rows, int row) {
            this.rows = rows;
            this.row = row;
        }

        public void run() {
            try {
                rows.call(row);
            } catch (Throwable t) {
                outcome = "threw " + t.getClass().getName();
            }
            use(rows.receiver());
            synchronized (this) {
                finished = true;
                notifyAll();
            }
        }

        /** The outcome once the call returned, or null after the deadline. */
        synchronized String await(long millis) {
            long deadline = System.currentTimeMillis() + millis;
            long left = millis;
            while (!finished && left > 0) {
                try {
                    wait(left);
                } catch (InterruptedException e) {
                    // the deadline still holds
                }
                left = deadline - System.currentTimeMillis();
            }
            return finished ? outcome : null;
        }
    }

    public static void run(Rows rows, String[] args) {
        int first = args.length > 0 ? Integer.parseInt(args[0]) : 0;
        try {
            rows.prepare();
        } catch (Throwable t) {
            System.out.println("no receiver " + t.getClass().getName());
            System.out.println("done");
            return;
        }
        ready(rows.receiver());
        for (int row = first; row < rows.count(); row++) {
            System.out.println("row " + row);
            Call call = new Call(rows, row);
            new Thread(call).start();
            String outcome = call.await(ROW_MILLIS);
            System.out.println("row " + row + " " + (outcome != null ? outcome : "still running"));
        }
        System.out.println("done");
    }
}
