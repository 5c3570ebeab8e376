package javax.microedition.lcdui;

/** The kind of an alert, with the sound of its kind. */
public class AlertType {
    public static final AlertType INFO = new AlertType(3);
    public static final AlertType WARNING = new AlertType(0);
    public static final AlertType ERROR = new AlertType(2);
    public static final AlertType ALARM = new AlertType(4);
    public static final AlertType CONFIRMATION = new AlertType(1);

    private final int sound;

    protected AlertType() {
        this(-1);
    }

    private AlertType(int sound) {
        this.sound = sound;
    }

    public boolean playSound(Display display) {
        if (display == null) {
            throw new NullPointerException();
        }
        return sound >= 0 && display.beep(sound);
    }
}
