package javax.microedition.lcdui;

import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexList;
import com.ombrel.wex.WexPopUpList;

/**
 * A POPUP ChoiceGroup's toolkit pop-up list: the closed box (its frames, the down arrow
 * and the selected element) and, once opened, its drop-down over the screen. Opening
 * makes the box active, which asks for the screen; when that is granted the drop-down
 * shows, takes the keys and taps, paints its own changes at once and reports a choice; it closes
 * on a choice or on its back soft key ("Cancel"). The elements are given to the box
 * again only after they changed.
 */
final class PopUpBox {
    /** event: not the box's. */
    static final int NOT_MINE = -3;
    /** event: the box's, with no choice in it. */
    static final int TAKEN = -2;

    private static final int KEY_REPEATED = 2;
    private static final int KEY_CLICKED = 3;
    private static final int POINTER_PRESSED = 0;
    private static final int POINTER_RELEASED = 2;

    private final ChoiceModel model;
    private WexPopUpList box;
    private boolean failed;
    private boolean stale = true;
    private boolean open;

    PopUpBox(ChoiceModel model) {
        this.model = model;
    }

    synchronized void changed() {
        stale = true;
    }

    private boolean usable() {
        if (failed) {
            return false;
        }
        if (box == null) {
            try {
                if (!WexComponent.isStarted() || !WexComponent.nativeUIGraphicsInit()) {
                    failed = true;
                    return false;
                }
                box = new WexPopUpList(0);
            } catch (Throwable t) {
                failed = true;
                return false;
            }
        }
        return true;
    }

    private void sync() {
        if (!stale) {
            return;
        }
        stale = false;
        while (box.getSize() > 0) {
            box.removeItem(box.getSize() - 1);
        }
        for (int i = 0; i < model.size(); ++i) {
            box.insertItem(i);
            box.setText(i, model.getString(i));
            box.setFont(i, model.getFont(i)._nId);
        }
        int selected = model.getSelectedIndex();
        if (selected >= 0) {
            box.setSelected(selected, true);
        }
    }

    /** Paints the box (with the drop-down over it while open); false without the toolkit. */
    synchronized boolean paint(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (!usable()) {
            return false;
        }
        sync();
        // The toolkit draws in the native context's coordinates: no translation.
        box.setLocation(x + g.getTranslateX(), y + g.getTranslateY());
        box.setSize(w, h);
        if (!open) {
            box.setState(focused ? WexComponent.FOCUSED : WexComponent.ENABLED);
        }
        // A drawing call hands the clip to the native context.
        g.setColor(0xFFFFFF);
        g.fillRect(x, y, w, h);
        box.paint(g._nId);
        return true;
    }

    /** The open drop-down again, over whatever was painted after the box. */
    synchronized void paintOpen(Graphics g, int width, int height) {
        if (!open || box == null) {
            return;
        }
        int x = box.getX() - g.getTranslateX();
        int y = box.getY() - g.getTranslateY();
        g.setClip(0, 0, width, height);
        g.setColor(0xFFFFFF);
        g.fillRect(x, y, box.getWidth(), box.getHeight());  // hands the clip over; the drop-down covers it
        box.paint(g._nId);
    }

    synchronized boolean isOpen() {
        return open;
    }

    /** Opens the drop-down at the box's place as last painted; false when there is nothing to open. */
    synchronized boolean open() {
        if (open || model.size() == 0 || !usable()) {
            return false;
        }
        sync();
        if (box.getState() < WexComponent.FOCUSED) {
            box.setState(WexComponent.FOCUSED);
        }
        open = true;
        box.setState(WexComponent.ACTIVE);
        return true;
    }

    /** Closes the drop-down without a choice (the group lost the focus or left the screen). */
    synchronized void close() {
        if (open) {
            box.setState(WexComponent.FOCUSED);
        }
    }

    /** A key while open, as the platform gave it: the repeats and clicks go to the drop-down. */
    synchronized void key(int kind, int platformKey) {
        if (open && (kind == KEY_REPEATED || kind == KEY_CLICKED)) {
            box.processKeyEvent(kind, platformKey, '\0');
        }
    }

    /**
     * A press (kind 0) or release (kind 1) at an LCD point while open, handed to the
     * pop-up relative to its place (it passes them on to its drop-down): the press
     * focuses the element under it, the release on the focused element chooses it.
     */
    synchronized void pointer(int kind, int x, int y) {
        if (open && (kind == 0 || kind == 1)) {
            box.processPointerEvent(kind == 0 ? POINTER_PRESSED : POINTER_RELEASED, 0, x - box.getX(), y - box.getY());
        }
    }

    /**
     * A toolkit event: NOT_MINE, TAKEN, or the index of the chosen element. The screen's
     * occupation is granted at once, which opens the drop-down; the release of the screen
     * ends the opening.
     */
    synchronized int event(int[] event) {
        if (box == null || event[1] != box.getHandle()) {
            return NOT_MINE;
        }
        int id = event[3];
        if (id == AbstractWexGUIEvent.OCCUPY_SCREEN) {
            AbstractWexGUIEvent.fromEventWords(event).notifyDone();
        } else if (id == AbstractWexGUIEvent.RELEASE_SCREEN) {
            open = false;
        } else if (id == WexList.SELECTION_CHANGED && event[4] >= 0 && event[4] < model.size()) {
            return event[4];
        } else if (id == AbstractWexGUIEvent.REPAINT_SCREEN) {
            return NOT_MINE;  // the display paints the screen again
        }
        return TAKEN;
    }
}
