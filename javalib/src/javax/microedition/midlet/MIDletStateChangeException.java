package javax.microedition.midlet;

public class MIDletStateChangeException extends java.lang.Exception {
    public MIDletStateChangeException() {
    }

    public MIDletStateChangeException(String message) {
        super(message);
    }
}
