package javax.microedition.lcdui;

/** The lcdui's own posts into the UI event queues. */
final class UiEventHandler {
    static final int MIDP_CALL_SERIALLY = 1;

    private UiEventHandler() {
    }

    static native void nativePostMIDPEvent(int type, int p1, int p2, int p3, int p4);

    static native void nativePostRepaintEvent(boolean post);

    static native void nativePostSetCurrentEvent();
}
