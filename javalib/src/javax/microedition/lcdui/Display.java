package javax.microedition.lcdui;

import com.ombrel.micro.event.ApplicationFailure;
import com.ombrel.micro.event.UiEventListener;
import com.ombrel.micro.event.UiEventThread;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.midlet.MIDlet;

/**
 * The display of the running MIDlet. Every callback into the application (paint, keys,
 * pointer, commands, serial calls, show and hide notices) runs on the UI event thread,
 * one at a time under the display's lock; a change of the current displayable, a
 * repaint and a serial call are events posted into the UI queues.
 */
public class Display implements UiEventListener {
    public static final int LIST_ELEMENT = 1;
    public static final int CHOICE_GROUP_ELEMENT = 2;
    public static final int ALERT = 3;
    public static final int COLOR_BACKGROUND = 0;
    public static final int COLOR_FOREGROUND = 1;
    public static final int COLOR_HIGHLIGHTED_BACKGROUND = 2;
    public static final int COLOR_HIGHLIGHTED_FOREGROUND = 3;
    public static final int COLOR_BORDER = 4;
    public static final int COLOR_HIGHLIGHTED_BORDER = 5;

    static final int UPDATE_SOFT_KEYS = 1;
    static final int LAYOUT_CHANGED = 2;
    static final int REPAINT_SCREEN = 4;
    static final int REPAINT_TICKER = 8;

    private static final int EVENT_KEY = 0;
    private static final int EVENT_POINTER = 1;
    private static final int EVENT_GUI = 2;
    private static final int EVENT_MIDP = 3;
    private static final int EVENT_REPAINT = 4;
    private static final int EVENT_SET_CURRENT = 5;
    private static final int EVENT_SIZE = 6;
    private static final int EVENT_SHOW = 7;
    private static final int EVENT_HIDE = 8;
    private static final int KEY_PRESSED = 0;
    private static final int KEY_CLICKED = 3;
    private static final int GUI_REPAINT_FULL = 0x10002;
    private static final int MIDP_DISPLAY_TASK = 2;

    private static Display instance;
    static final Object LOCK = new Object();

    private Displayable current;
    private Displayable pending;
    private boolean foreground = true;
    private final Vector serialCalls = new Vector();
    private int unservedCalls;  // handed to callSerially and not yet run (under serialCalls)
    private boolean holding;    // a thread holds the program for them (under serialCalls)
    private int displayTasks;
    /**
     * The displayable that each key's press went to (platform key to Displayable). One press
     * acts on one screen: a release, repeat or click of the key after the screen changed is
     * dropped, so that a press that opens a screen never also acts on what it opened.
     */
    private final Hashtable pressedOn = new Hashtable();

    private Display() {
        com.ombrel.micro.event.UiEventHandler.setListener(this);
    }

    public static Display getDisplay(MIDlet m) {
        if (m == null) {
            throw new NullPointerException();
        }
        synchronized (LOCK) {
            if (instance == null) {
                instance = new Display();
            }
            return instance;
        }
    }

    public Displayable getCurrent() {
        synchronized (LOCK) {
            return pending != null ? pending : current;
        }
    }

    public void setCurrent(Displayable next) {
        if (next == null) {
            return;
        }
        synchronized (LOCK) {
            if (next instanceof Alert) {
                Displayable now = pending != null ? pending : current;
                ((Alert) next).setNext(now instanceof Alert ? ((Alert) now).next : now);
            }
            pending = next;
            next.display = this;
        }
        UiEventHandler.nativePostSetCurrentEvent();
    }

    public void setCurrent(Alert alert, Displayable nextDisplayable) {
        if (alert == null || nextDisplayable == null) {
            throw new NullPointerException();
        }
        if (nextDisplayable instanceof Alert) {
            throw new IllegalArgumentException();
        }
        synchronized (LOCK) {
            nextDisplayable.display = this;
            alert.setNext(nextDisplayable);
            pending = alert;
            alert.display = this;
        }
        UiEventHandler.nativePostSetCurrentEvent();
    }

    public void setCurrentItem(Item item) {
        Screen owner = item.owner;
        if (!(owner instanceof Form)) {
            throw new IllegalStateException();
        }
        ((Form) owner).focusItem(item);
        setCurrent(owner);
    }

    public boolean isColor() {
        return true;
    }

    public int numColors() {
        return 65536;
    }

    public int numAlphaLevels() {
        return nativeNumAlphaLevels();
    }

    public int getColor(int colorSpecifier) {
        switch (colorSpecifier) {
        case COLOR_BACKGROUND:
        case COLOR_HIGHLIGHTED_FOREGROUND:
        case COLOR_HIGHLIGHTED_BORDER:
            return 0xFFFFFF;
        case COLOR_FOREGROUND:
        case COLOR_HIGHLIGHTED_BACKGROUND:
        case COLOR_BORDER:
            return 0x000000;
        default:
            throw new IllegalArgumentException();
        }
    }

    public int getBorderStyle(boolean highlighted) {
        return highlighted ? Graphics.SOLID : Graphics.DOTTED;
    }

    public int getBestImageWidth(int imageType) {
        checkImageType(imageType);
        return imageType == ALERT ? screenWidth() : screenWidth() / 8;
    }

    public int getBestImageHeight(int imageType) {
        checkImageType(imageType);
        return imageType == ALERT ? screenHeight() / 2 : screenWidth() / 8;
    }

    private static void checkImageType(int imageType) {
        if (imageType != LIST_ELEMENT && imageType != CHOICE_GROUP_ELEMENT && imageType != ALERT) {
            throw new IllegalArgumentException();
        }
    }

    public boolean flashBacklight(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        if (!foreground) {
            return false;
        }
        return duration == 0 ? nativeStopBacklightFlash() : nativeStartBacklightFlash(duration);
    }

    public boolean vibrate(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        if (!foreground) {
            return false;
        }
        return duration == 0 ? nativeStopVibration() : nativeStartVibration(duration);
    }

    public void callSerially(Runnable r) {
        if (r == null) {
            throw new NullPointerException();
        }
        boolean post;
        synchronized (serialCalls) {
            post = serialCalls.isEmpty();
            serialCalls.addElement(r);
            ++unservedCalls;
        }
        if (post) {
            UiEventHandler.nativePostMIDPEvent(UiEventHandler.MIDP_CALL_SERIALLY, 0, 0, 0, 0);
            if (UiEventThread.isDeveloperRun()) {
                holdProgramUntilServed();
            }
        }
    }

    // The handset's system sound of an alert kind; false when none was played.
    boolean beep(int sound) {
        return nativePlaySound(sound);
    }

    boolean isShowing(Displayable d) {
        return foreground && current == d;
    }

    /** A display task (soft keys, layout) for the UI thread. */
    void callInUiThread(int task) {
        boolean post;
        synchronized (LOCK) {
            post = displayTasks == 0;
            displayTasks |= task;
        }
        if (post) {
            UiEventHandler.nativePostMIDPEvent(MIDP_DISPLAY_TASK, 0, 0, 0, 0);
        }
    }

    void serviceRepaintsOf(Canvas c) {
        synchronized (LOCK) {
            if (current == c && c.paintPending()) {
                paintSoftKeys(c);
            }
        }
    }

    static int screenWidth() {
        Canvas.nativeUpdateScreenProperty();
        return Canvas.nativeGetWidth();
    }

    static int screenHeight() {
        Canvas.nativeUpdateScreenProperty();
        return Canvas.nativeGetHeight();
    }

    public void handleUiEvent(int[] event, int length) {
        synchronized (LOCK) {
            switch (event[0]) {
            case EVENT_KEY:
                if (!onScreenOfPress(event[1], event[2])) {
                    break;
                }
                if (TextEntry.key(event[1], event[2])) {
                    break;
                }
                keyEvent(event[1], event[2]);
                break;
            case EVENT_POINTER:
                if (current != null && foreground && !current.menuPointer(event[1], event[3], event[4])) {
                    current.pointerEvent(event[1], event[3], event[4]);
                }
                break;
            case EVENT_GUI:
                if (current != null && (current.menuEvent(event) || current.itemEvent(event))) {
                    break;
                }
                TextEntry.guiEvent(event);
                if (event[3] == GUI_REPAINT_FULL) {
                    // A screen-occupying session (the date editor) set soft keys of its own.
                    if (current != null && foreground && !TextEntry.screenTaken()) {
                        current.updateSoftKeys();
                    }
                    repaintAll();
                }
                break;
            case EVENT_MIDP:
                midpEvent(event[1]);
                break;
            case EVENT_REPAINT:
                if (current instanceof Canvas && foreground && ((Canvas) current).paintPending()) {
                    paintSoftKeys(current);
                }
                break;
            case EVENT_SET_CURRENT:
                switchCurrent();
                break;
            case EVENT_SIZE:
                rotateIfAsked();
                layoutChanged();
                break;
            case EVENT_SHOW:
                setForeground(true);
                break;
            case EVENT_HIDE:
                setForeground(false);
                break;
            default:
                break;
            }
        }
    }

    /** Records a press's screen; whether a later edge of the key is on the same one. */
    private boolean onScreenOfPress(int kind, int platformKey) {
        Integer key = new Integer(platformKey);
        Object screen = current == null ? (Object) LOCK : current;
        if (kind == KEY_PRESSED) {
            pressedOn.put(key, screen);
            return true;
        }
        Object pressed = kind == KEY_CLICKED ? pressedOn.remove(key) : pressedOn.get(key);
        return pressed == screen;
    }

    private void keyEvent(int kind, int platformKey) {
        Displayable d = current;
        if (d == null || !foreground) {
            return;
        }
        if (d.menuKey(kind, platformKey)) {
            return;
        }
        int keyCode = Displayable.translateKeyCode(platformKey);
        int softKey = keyCode == Canvas.SOFT1 ? Displayable.SOFT_KEY_LEFT
                : keyCode == Canvas.SOFT2 ? Displayable.SOFT_KEY_RIGHT : -1;
        if (softKey >= 0 && d.hasSoftKeyCommand(softKey)) {
            if (kind == 0) {
                d.softKeyPressed(softKey);
            }
            return;
        }
        d.keyEvent(kind, keyCode);
    }

    private void midpEvent(int type) {
        if (type == UiEventHandler.MIDP_CALL_SERIALLY) {
            // Repaints asked for before the call are painted first.
            if (current instanceof Canvas && foreground && ((Canvas) current).paintPending()) {
                paintSoftKeys(current);
            }
            runSerialCalls();
        } else if (type == MIDP_DISPLAY_TASK) {
            int tasks = displayTasks;
            displayTasks = 0;
            if ((tasks & LAYOUT_CHANGED) != 0) {
                layoutChanged();
                return;
            }
            if ((tasks & UPDATE_SOFT_KEYS) != 0 && current != null) {
                current.updateSoftKeys();
                paintSoftKeys(current);
            }
            if ((tasks & REPAINT_SCREEN) != 0) {
                repaintAll();
            } else if ((tasks & REPAINT_TICKER) != 0) {
                repaintTicker();
            }
        }
    }

    private void runSerialCalls() {
        Object[] calls;
        synchronized (serialCalls) {
            calls = new Object[serialCalls.size()];
            serialCalls.copyInto(calls);
            serialCalls.removeAllElements();
        }
        for (int i = 0; i < calls.length; ++i) {
            try {
                ((Runnable) calls[i]).run();
            } catch (Throwable e) {
                ApplicationFailure.report("Uncaught exception in callSerially", e);
            }
            synchronized (serialCalls) {
                if (--unservedCalls == 0) {
                    serialCalls.notifyAll();
                }
            }
        }
    }

    /**
     * Without a host the event reader keeps no program alive: a thread of the program
     * waits until the calls handed over so far have run, so that the run does not end
     * before them.
     */
    private void holdProgramUntilServed() {
        synchronized (serialCalls) {
            if (holding) {
                return;
            }
            holding = true;
        }
        new Thread() {
            public void run() {
                synchronized (serialCalls) {
                    try {
                        while (unservedCalls > 0) {
                            serialCalls.wait();
                        }
                    } catch (InterruptedException e) {
                        // The program is being ended.
                    }
                    holding = false;
                }
            }
        }.start();
    }

    private void switchCurrent() {
        Displayable next = pending;
        pending = null;
        if (next == null || next == current) {
            return;
        }
        Displayable old = current;
        if (old != null && foreground) {
            old.hidden();
        }
        current = next;
        if (foreground) {
            next.shown();
            repaintAll();
        }
    }

    // A size event of a screen rotation: take the new size, which switches the layout.
    private static void rotateIfAsked() {
        if (Displayable.nativeIsScreenRotate() != 1) {
            return;
        }
        int[] size = new int[2];
        boolean turned = false;
        try {
            turned = Displayable.nativeScreenRotateBegin(size) == 2;
        } finally {
            Displayable.nativeNotifyScreenRotateEnd();
        }
        if (turned) {
            // Counted once the new layout is in place, so that a reader never sees the count
            // of a layout that is not there yet.
            ++rotations;
        }
    }

    /** The screen rotations done so far. */
    static int rotations;

    private void layoutChanged() {
        Displayable d = current;
        // A system screen sets the layout it needs and gives it back itself.
        if (d == null || !foreground || Displayable.screenOccupied()) {
            return;
        }
        Displayable.nativeSetFullScreenMode(d.fullScreen);
        d.updateSoftKeys();
        if (d instanceof Canvas) {
            ((Canvas) d).checkSize();
        }
        repaintAll();
    }

    private void setForeground(boolean shown) {
        if (shown == foreground) {
            return;
        }
        foreground = shown;
        if (current == null) {
            return;
        }
        if (shown) {
            current.shown();
            repaintAll();
        } else {
            current.hidden();
        }
    }

    private void repaintAll() {
        Displayable d = current;
        if (d == null || !foreground || TextEntry.screenTaken()) {
            return;
        }
        if (d instanceof Canvas && d.isMenuOpen()) {
            ((Canvas) d).paintMenuScreen();
        } else if (d instanceof Canvas) {
            Canvas c = (Canvas) d;
            c.repaint();
            c.paintPending();
        } else {
            d.paintScreen(0, 0, screenWidth(), screenHeight());
        }
        paintSoftKeys(d);
    }

    private void repaintTicker() {
        Displayable d = current;
        if (d instanceof Screen && foreground && !TextEntry.screenTaken()) {
            ((Screen) d).paintTicker();
        }
    }

    /**
     * The bar in the normal layout, the single-command mark in full screen. The arrows
     * are the displayable's own, or the open command menu's, never those of an earlier
     * screen.
     */
    private static void paintSoftKeys(Displayable d) {
        if (Displayable.screenOccupied()) {
            return;
        }
        if (!d.isMenuOpen()) {
            d.showArrows();
        }
        Displayable.nativePaintSoftkey();
    }

    static native int nativeNumAlphaLevels();

    static native void nativeClearArrows();

    static native int nativeNeedUpdateListInit();

    static native boolean nativeNeedUpdate(Displayable d);

    static native boolean nativeStartBacklightFlash(int milliseconds);

    static native boolean nativeStopBacklightFlash();

    static native boolean nativeStartVibration(int milliseconds);

    static native boolean nativePlaySound(int sound);

    static native boolean nativeStopVibration();
}
