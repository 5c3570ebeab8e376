package javax.microedition.lcdui;

/**
 * Choices in a form: radio buttons (exclusive), check boxes (multiple) or a pop-up.
 * Radio and check boxes are a framed box (insets 3, 3, 3, 7) of rows; up and down move
 * inside it before they leave it, select sets the focused row. A pop-up shows its
 * selected element in a closed box with a down arrow; select opens the drop-down list
 * below it, where up and down move and select chooses; the left soft key closes it.
 */
public class ChoiceGroup extends Item implements Choice {
    static final int TOP = 3;
    static final int SIDE = 3;
    static final int BOTTOM = 7;
    private static final int CLICKED = 3;

    private final ChoiceModel model;
    /** The toolkit list box of an exclusive or multiple group, null for a pop-up. */
    private final ChoiceBox view;
    private boolean hasFocus;

    public ChoiceGroup(String label, int choiceType) {
        this(label, choiceType, new String[0], null);
    }

    public ChoiceGroup(String label, int choiceType, String[] stringElements, Image[] imageElements) {
        super(label);
        if (choiceType != EXCLUSIVE && choiceType != MULTIPLE && choiceType != POPUP) {
            throw new IllegalArgumentException();
        }
        popup = choiceType == POPUP;
        model = ChoiceModel.withElements(popup ? EXCLUSIVE : choiceType, stringElements, imageElements);
        model.noMarks = popup;
        view = popup ? null : new ChoiceBox(model);
        popupBox = popup ? new PopUpBox(model) : null;
    }

    private final boolean popup;
    /** The toolkit's pop-up list of a pop-up, null for the others. */
    private final PopUpBox popupBox;

    public int size() {
        return model.size();
    }

    public String getString(int elementNum) {
        return model.getString(elementNum);
    }

    public Image getImage(int elementNum) {
        return model.getImage(elementNum);
    }

    public int append(String stringPart, Image imagePart) {
        synchronized (Display.LOCK) {
            model.insert(model.size(), stringPart, imagePart);
            changed();
            return model.size() - 1;
        }
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.LOCK) {
            model.insert(elementNum, stringPart, imagePart);
        }
        changed();
    }

    public void delete(int elementNum) {
        synchronized (Display.LOCK) {
            model.delete(elementNum);
        }
        changed();
    }

    public void deleteAll() {
        synchronized (Display.LOCK) {
            model.deleteAll();
        }
        changed();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.LOCK) {
            model.set(elementNum, stringPart, imagePart);
        }
        changed();
    }

    public boolean isSelected(int elementNum) {
        return model.isSelected(elementNum);
    }

    public int getSelectedIndex() {
        return model.getSelectedIndex();
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        return model.getSelectedFlags(selectedArray_return);
    }

    public void setSelectedIndex(int elementNum, boolean selected) {
        model.setSelectedIndex(elementNum, selected);
        changed();
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        model.setSelectedFlags(selectedArray);
        changed();
    }

    public void setFitPolicy(int fitPolicy) {
        model.setFitPolicy(fitPolicy);
        changed();
    }

    public int getFitPolicy() {
        return model.fitPolicy;
    }

    public void setFont(int elementNum, Font font) {
        model.setFont(elementNum, font);
        changed();
    }

    public Font getFont(int elementNum) {
        return model.getFont(elementNum);
    }

    void changed() {
        if (view != null) {
            view.changed();
        }
        if (popupBox != null) {
            popupBox.changed();
        }
        super.changed();
    }

    boolean isFocusable() {
        return true;
    }

    private int rowsWidth(int width) {
        return Math.max(1, width - 2 * SIDE);
    }

    int contentWidth() {
        int arrow = popup ? 10 : 0;  // the pop-up box's arrow side: 10 for the arrow plus 3
        int w = model.preferredRowWidth() + arrow;
        return Math.min(Display.screenWidth() - 2 * Form.MARGIN, w + 2 * SIDE);
    }

    int contentHeight(int width) {
        if (popup) {
            return Item.font().getHeight() + TOP + BOTTOM - 4;
        }
        return model.rowsHeight(rowsWidth(width)) + TOP + BOTTOM;
    }

    int focusTop(int width) {
        return popup || model.focus < 0 ? 0 : TOP + model.rowTop(model.focus, rowsWidth(width));
    }

    int focusHeight(int width) {
        return popup || model.focus < 0 ? contentHeight(width) : model.rowHeight(model.focus, rowsWidth(width));
    }

    void focusGained(int direction) {
        hasFocus = true;
        if (!popup && model.size() > 0) {
            model.focus = direction == Canvas.UP ? model.size() - 1 : 0;
        }
    }

    void focusLost() {
        hasFocus = false;
        if (popupBox != null) {
            popupBox.close();
        }
    }

    boolean traverse(int direction, int viewHeight) {
        if (popup) {
            return false;
        }
        int taken = view.key(0, direction < 0 ? Canvas.UP : Canvas.DOWN);
        return taken >= 0 ? (taken & ChoiceBox.FOCUS_MOVED) != 0 : model.moveFocus(direction);
    }

    boolean keyEvent(int kind, int keyCode, int action) {
        if (popup && action == Canvas.FIRE && model.size() > 0) {
            // Opened when the select key is clicked (after its release): the drop-down,
            // which takes the keys at once, never sees it.
            if (kind == CLICKED) {
                popupBox.open();
            }
            return true;
        }
        if (kind == 0 && action == Canvas.FIRE && model.size() > 0) {
            int taken = view.key(kind, action);
            if (taken >= 0 ? (taken & ChoiceBox.SELECTION_CHANGED) != 0 : model.selectFocused()) {
                notifyStateChanged();
            }
            return true;
        }
        return super.keyEvent(kind, keyCode, action);
    }

    /** Pointer taps on the elements, through the list box (a closed pop-up opens on a tap). */
    void pointerEvent(int kind, int x, int y, int w, int h) {
        if (popup) {
            if (kind == 1 && x >= 0 && y >= 0 && x < w && y < h) {
                keyEvent(CLICKED, 0, Canvas.FIRE);
            }
            return;
        }
        int taken = view.pointer(kind, x, y);
        if (taken >= 0 && (taken & ChoiceBox.SELECTION_CHANGED) != 0) {
            notifyStateChanged();
        }
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (view != null) {
            view.paint(g, x, y, w, h, focused);
        } else {
            popupBox.paint(g, x, y, w, h, focused);
        }
    }

    /** The open drop-down over the rest of the screen. */
    void paintOpenPopup(Graphics g, int width, int height) {
        if (popupBox != null) {
            popupBox.paintOpen(g, width, height);
        }
    }

    /** Keys while the drop-down is open go to it, as the platform gave them; true when they did. */
    boolean popupKey(int kind, int platformKey) {
        if (popupBox == null || !popupBox.isOpen()) {
            return false;
        }
        popupBox.key(kind, platformKey);
        return true;
    }

    /** Pointer events on the LCD while the drop-down is open go to it; true when they did. */
    boolean popupPointer(int kind, int x, int y) {
        if (popupBox == null || !popupBox.isOpen()) {
            return false;
        }
        popupBox.pointer(kind, x, y);
        return true;
    }

    /** A toolkit event of the pop-up: a choice selects the element; true when it was the pop-up's. */
    boolean popupEvent(int[] event) {
        int result = popupBox == null ? PopUpBox.NOT_MINE : popupBox.event(event);
        if (result == PopUpBox.NOT_MINE) {
            return false;
        }
        if (result >= 0) {
            model.focus = result;
            if (model.selectFocused()) {
                notifyStateChanged();
            }
            changed();
        }
        return true;
    }
}
