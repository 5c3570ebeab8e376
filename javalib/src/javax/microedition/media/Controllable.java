package javax.microedition.media;

/** An object whose behaviour is controlled through controls. */
public interface Controllable {
    Control[] getControls();

    Control getControl(String controlType);
}
