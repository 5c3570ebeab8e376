package java.lang;

/**
 * The VM reads detailMessage (word 2) and backtrace (word 3) by position: keep this
 * field order. backtrace is an int[] of method and offset pairs filled by the VM; it
 * is reference-typed so that the collector traces it.
 */
public class Throwable {
    private String detailMessage;
    private Object backtrace;

    public Throwable() {
        fillInStackTrace0();
    }

    public Throwable(String message) {
        detailMessage = message;
        fillInStackTrace0();
    }

    /** Records the frames of the code that created this throwable, its constructors left out. */
    private native void fillInStackTrace0();

    public String getMessage() {
        return detailMessage;
    }

    public String toString() {
        String name = getClass().getName();
        String message = getMessage();
        return message == null ? name : name + ": " + message;
    }

    /** Prints this throwable and the frames that created it on the error stream. */
    public void printStackTrace() {
        System.err.println(this);
        printStackTrace0(System.err);
    }

    /** Prints the backtrace through the VM's log; the stream is not used. */
    private native void printStackTrace0(Object stream);
}
