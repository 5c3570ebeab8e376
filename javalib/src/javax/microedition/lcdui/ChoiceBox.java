package javax.microedition.lcdui;

import com.ombrel.wex.WexCheckBox;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexImplicitList;
import com.ombrel.wex.WexKeyEvent;
import com.ombrel.wex.WexList;
import com.ombrel.wex.WexListBox;
import com.ombrel.wex.WexRadioButton;

/**
 * The toolkit list box that shows the rows of a ChoiceModel on a screen or in a form: a
 * check box for a multiple choice, a radio button list for an exclusive one, an
 * implicit list for an implicit one. The model stays the record of the elements; the
 * box is rebuilt from it after a change, and after a key the model takes the box's
 * focus and selection. A run without the toolkit shows no rows (paint answers false,
 * key -1), and the model keeps the choices.
 */
final class ChoiceBox {
    private final ChoiceModel model;
    private WexListBox box;
    private boolean failed;
    private boolean stale = true;
    private boolean shown;

    ChoiceBox(ChoiceModel model) {
        this.model = model;
    }

    void changed() {
        stale = true;
    }

    boolean usable() {
        if (failed) {
            return false;
        }
        if (box == null) {
            try {
                if (!WexComponent.isStarted() || !WexComponent.nativeUIGraphicsInit()) {
                    failed = true;
                    return false;
                }
                box = model.type == Choice.MULTIPLE ? (WexListBox) new WexCheckBox(0)
                        : model.type == Choice.EXCLUSIVE ? (WexListBox) new WexRadioButton(0)
                                                         : (WexListBox) new WexImplicitList(0);
            } catch (Throwable t) {
                failed = true;
                return false;
            }
            // Smooth: active as soon as focused, and the screen's soft keys stay its own.
            box.setFocusPolicy(WexComponent.FOCUS_POLICY_SMOOTH);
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
        int fit = model.fitPolicy;
        box.setWrapPolicy(fit == Choice.TEXT_WRAP_ON ? WexList.WRAP_ON
                : fit == Choice.TEXT_WRAP_OFF ? WexList.WRAP_OFF : WexList.WRAP_DEFAULT);
        for (int i = 0; i < model.size(); ++i) {
            box.insertItem(i);
            box.setText(i, model.getString(i));
            box.setFont(i, model.getFont(i)._nId);
            Image image = model.getImage(i);
            if (image != null) {
                box.setImage(i, image._nId);
            }
        }
        for (int i = 0; i < model.size(); ++i) {
            if (model.isSelected(i)) {
                box.setSelected(i, true);
            }
        }
        if (model.focus >= 0) {
            box.setFocusedIndex(model.focus);
        }
    }

    /** Active (the focus frame shows) or only enabled; the focus follows the model's. */
    private void prepare(boolean active) {
        sync();
        int state = box.getState();
        if (active && state != WexComponent.ACTIVE) {
            box.setState(WexComponent.FOCUSED);  // smooth: active at once
        } else if (!active && state != WexComponent.ENABLED) {
            box.setState(WexComponent.ENABLED);
        }
        if (box.getFocusedIndex() != model.focus && model.focus < model.size()) {
            box.setFocusedIndex(model.focus);
        }
    }

    /** Paints the box over (x, y, width, height); false without the toolkit. */
    boolean paint(Graphics g, int x, int y, int width, int height, boolean active) {
        if (!usable()) {
            return false;
        }
        prepare(active);
        box.setLocation(x, y);
        box.setSize(width, Math.max(0, height));
        if (!shown) {
            box.show(g._nId);
            shown = true;
        }
        box.paint(g._nId);
        return true;
    }

    static final int FOCUS_MOVED = 1;
    static final int SELECTION_CHANGED = 2;

    /**
     * The up, down and select keys (a press or a repeat) on the active box; the model
     * takes the box's focus and selection. -1 when the box does not take the key, else
     * FOCUS_MOVED and SELECTION_CHANGED as they happened.
     */
    int key(int kind, int action) {
        int code = action == Canvas.UP ? WexKeyEvent.KEY_UP : action == Canvas.DOWN ? WexKeyEvent.KEY_DOWN
                : action == Canvas.FIRE ? WexKeyEvent.KEY_SELECT : -1;
        if (code < 0 || (kind != 0 && kind != 2) || (kind == 2 && code == WexKeyEvent.KEY_SELECT) || !usable()) {
            return -1;
        }
        prepare(true);
        int focus = model.focus;
        box.processKeyEvent(kind == 0 ? WexKeyEvent.CLICKED : WexKeyEvent.REPEATED, code, '\0');
        return takeBoxState(focus);
    }

    /**
     * A pointer press (kind 0) or release (kind 1) at a point relative to the box's top
     * left: the press focuses the row under it, the release on the focused row selects it
     * as the select key does. Answers as key.
     */
    int pointer(int kind, int x, int y) {
        if ((kind != 0 && kind != 1) || !usable()) {
            return -1;
        }
        prepare(true);
        int focus = model.focus;
        box.processPointerEvent(kind == 0 ? 0 : 2, 0, x, y);
        return takeBoxState(focus);
    }

    private int takeBoxState(int focusBefore) {
        int result = 0;
        model.focus = box.getFocusedIndex();
        if (model.focus != focusBefore) {
            result |= FOCUS_MOVED;
        }
        for (int i = 0; i < model.size(); ++i) {
            boolean on = box.isSelected(i);
            if (on != model.isSelected(i)) {
                model.storeSelected(i, on);
                result |= SELECTION_CHANGED;
            }
        }
        return result;
    }
}
