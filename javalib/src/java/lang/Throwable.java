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
    }

    public Throwable(String message) {
        detailMessage = message;
    }

    public String getMessage() {
        return detailMessage;
    }

    public String toString() {
        String name = "java.lang.Throwable";
        return detailMessage == null ? name : name + ": " + detailMessage;
    }
}
