package javax.microedition.lcdui;

import com.ombrel.wex.AbstractWexGUIEvent;

/** The toolkit event object of the lcdui event dispatch. */
final class WexGUIEvent extends AbstractWexGUIEvent {
    static {
        registerPrototype(new WexGUIEvent());
    }

    protected AbstractWexGUIEvent newEvent() {
        return new WexGUIEvent();
    }

    public native void notifyDone();
}
