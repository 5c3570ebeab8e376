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
    private static final String DOWN_ARROW = "111110111000100";

    private final ChoiceModel model;
    /** The toolkit list box of an exclusive or multiple group, null for a pop-up. */
    private final ChoiceBox view;
    private boolean popupOpen;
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
    /** Draws the closed pop-up through the toolkit's pop-up list. */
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
            closePopup();
        }
        changed();
    }

    public void delete(int elementNum) {
        synchronized (Display.LOCK) {
            model.delete(elementNum);
            closePopup();
        }
        changed();
    }

    public void deleteAll() {
        synchronized (Display.LOCK) {
            model.deleteAll();
            closePopup();
        }
        changed();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.LOCK) {
            model.set(elementNum, stringPart, imagePart);
            closePopup();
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
        super.changed();
    }

    boolean isFocusable() {
        return true;
    }

    private void closePopup() {
        popupOpen = false;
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
        popupOpen = false;
    }

    boolean traverse(int direction, int viewHeight) {
        if (popup) {
            return false;
        }
        int taken = view.key(0, direction < 0 ? Canvas.UP : Canvas.DOWN);
        return taken >= 0 ? (taken & ChoiceBox.FOCUS_MOVED) != 0 : model.moveFocus(direction);
    }

    boolean keyEvent(int kind, int keyCode, int action) {
        if (popupOpen) {
            if (kind == 0 && keyCode == Canvas.SOFT1) {
                popupOpen = false;
            } else if ((kind == 0 || kind == 2) && (action == Canvas.UP || action == Canvas.DOWN)) {
                model.focus = Math.max(0, Math.min(model.size() - 1, model.focus + (action == Canvas.UP ? -1 : 1)));
            } else if (kind == 0 && action == Canvas.FIRE) {
                popupOpen = false;
                if (model.selectFocused()) {
                    notifyStateChanged();
                }
            }
            return true;
        }
        if (kind == 0 && action == Canvas.FIRE && model.size() > 0) {
            if (popup) {
                popupOpen = true;
                model.focus = Math.max(0, model.getSelectedIndex());
                return true;
            }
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
                keyEvent(0, 0, Canvas.FIRE);
            }
            return;
        }
        int taken = view.pointer(kind, x, y);
        if (taken >= 0 && (taken & ChoiceBox.SELECTION_CHANGED) != 0) {
            notifyStateChanged();
        }
    }

    /** The list box frame: inner black while idle; outer black and inner grey when focused. */
    static void paintBox(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (focused) {
            g.setColor(0x000000);
            g.drawRect(x, y, w - 1, h - 1);
        }
        if (w < 4 || h < 4) {
            return;
        }
        g.setColor(focused ? 0x808080 : 0x000000);
        g.drawRect(x + 1, y + 1, w - 3, h - 3);
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        if (view != null && view.paint(g, x, y, w, h, focused)) {
            return;
        }
        if (popupBox != null && popupBox.paint(g, x, y, w, h, focused)) {
            return;
        }
        paintBox(g, x, y, w, h, focused);
        if (popup) {
            int selected = model.getSelectedIndex();
            if (selected >= 0) {
                g.setColor(0x000000);
                g.setFont(model.getFont(selected));
                g.drawString(model.getString(selected), x + SIDE, y + TOP - 1, Graphics.TOP | Graphics.LEFT);
            }
            g.setColor(0x000000);
            ChoiceModel.drawPattern(g, arrowPattern(), x + w - SIDE - 9, y + (h - 9) / 2);
            return;
        }
        int rowY = y + TOP;
        for (int i = 0; i < model.size(); ++i) {
            rowY += model.paintRow(g, i, x + SIDE, rowY, rowsWidth(w), focused, true);
        }
    }

    /** The closed pop-up's down arrow (5 by 3) inside a 9 by 9 cell. */
    private static String arrowPattern() {
        StringBuffer b = new StringBuffer();
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 9; ++col) {
                int r = row - 3;
                int c = col - 2;
                boolean on = r >= 0 && r < 3 && c >= 0 && c < 5 && DOWN_ARROW.charAt(r * 5 + c) == '1';
                b.append(on ? '1' : '0');
            }
        }
        return b.toString();
    }

    /** The open drop-down below the closed box, moved up to fit the screen. */
    void paintPopup(Graphics g, int x, int y, int w, int screenWidth, int screenHeight) {
        if (!popupOpen) {
            return;
        }
        int rows = model.rowsHeight(rowsWidth(w));
        int h = Math.min(rows + TOP + BOTTOM, screenHeight);
        int top = y + contentHeight(w);
        if (top + h > screenHeight) {
            top = Math.max(0, screenHeight - h);
        }
        g.setColor(0xFFFFFF);
        g.fillRect(x, top, w, h);
        paintBox(g, x, top, w, h, true);
        g.clipRect(x + 2, top + 2, w - 4, h - 4);
        int rowY = top + TOP;
        for (int i = 0; i < model.size(); ++i) {
            rowY += model.paintRow(g, i, x + SIDE, rowY, rowsWidth(w), true, true);
        }
        g.setClip(0, 0, screenWidth, screenHeight);
    }
}
