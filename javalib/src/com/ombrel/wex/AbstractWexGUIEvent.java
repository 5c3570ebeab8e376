package com.ombrel.wex;

/**
 * A toolkit event as the Java event thread reads it from the GUI event queue. The
 * answer goes back through notifyDone, which calls the response the component posted
 * with the event. The event words are {2, handle, type, id, p1, p2, p3, p4, reserved,
 * response}.
 */
public abstract class AbstractWexGUIEvent {
    public static final int REPAINT;
    public static final int REPAINT_SCREEN;
    public static final int OCCUPY_SCREEN;
    public static final int RELEASE_SCREEN;
    public static final int OCCUPY_INPUT;
    public static final int RELEASE_INPUT;
    public static final int PREF_SIZE_CHANGED;
    private static final String IMPLEMENTATION = "javax.microedition.lcdui.WexGUIEvent";
    private static AbstractWexGUIEvent prototype;

    static {
        nativeInit();
        REPAINT = nativeGetRepaint();
        REPAINT_SCREEN = nativeGetRepaintScreen();
        OCCUPY_SCREEN = nativeGetOccupyScreen();
        RELEASE_SCREEN = nativeGetReleaseScreen();
        OCCUPY_INPUT = nativeGetOccupyInputEvent();
        RELEASE_INPUT = nativeGetReleaseInputEvent();
        PREF_SIZE_CHANGED = nativeGetNotifyPrefSizeChanged();
    }

    protected int eventID;
    protected int componentHandle;
    protected int type;
    protected int param1;
    protected int param2;
    protected int param3;
    protected int param4;
    protected int responseHandler;

    /** The event of the ten words of a GUI event. */
    public static AbstractWexGUIEvent fromEventWords(int[] words) {
        if (prototype == null) {
            try {
                // Its initialiser registers the prototype.
                Class.forName(IMPLEMENTATION);
            } catch (ClassNotFoundException e) {
                throw new IllegalStateException(IMPLEMENTATION);
            }
        }
        AbstractWexGUIEvent event = prototype.newEvent();
        event.componentHandle = words[1];
        event.type = words[2];
        event.eventID = words[3];
        event.param1 = words[4];
        event.param2 = words[5];
        event.param3 = words[6];
        event.param4 = words[7];
        event.responseHandler = words[9];
        return event;
    }

    protected static void registerPrototype(AbstractWexGUIEvent event) {
        prototype = event;
    }

    protected abstract AbstractWexGUIEvent newEvent();

    /** Calls the event's response with the fields as they are now. */
    public abstract void notifyDone();

    public int getEventID() {
        return eventID;
    }

    public int getComponentHandle() {
        return componentHandle;
    }

    public int getType() {
        return type;
    }

    public int getParam(int index) {
        switch (index) {
            case 1: return param1;
            case 2: return param2;
            case 3: return param3;
            case 4: return param4;
            default: throw new IllegalArgumentException();
        }
    }

    private static native boolean nativeInit();

    private static native int nativeGetRepaint();

    private static native int nativeGetRepaintScreen();

    private static native int nativeGetOccupyScreen();

    private static native int nativeGetReleaseScreen();

    private static native int nativeGetOccupyInputEvent();

    private static native int nativeGetReleaseInputEvent();

    private static native int nativeGetNotifyPrefSizeChanged();
}
