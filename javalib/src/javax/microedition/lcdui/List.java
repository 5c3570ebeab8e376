package javax.microedition.lcdui;

/**
 * A screen of choices: radio buttons (exclusive), check boxes (multiple) or an implicit
 * list, whose selection follows the focus and whose select key runs the select command.
 * Up and down move the focus (not past either end) and scroll it into view.
 */
public class List extends Screen implements Choice {
    public static final Command SELECT_COMMAND = new Command("", Command.SCREEN, 0);

    private final ChoiceModel model;
    private final ChoiceBox view;
    private Command selectCommand;

    public List(String title, int listType) {
        this(title, listType, new String[0], null);
    }

    public List(String title, int listType, String[] stringElements, Image[] imageElements) {
        if (listType != EXCLUSIVE && listType != MULTIPLE && listType != IMPLICIT) {
            throw new IllegalArgumentException();
        }
        model = ChoiceModel.withElements(listType, stringElements, imageElements);
        view = new ChoiceBox(model);
        selectCommand = listType == IMPLICIT ? SELECT_COMMAND : null;
        super.setTitle(title);
    }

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
            contentsChanged();
            return model.size() - 1;
        }
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.LOCK) {
            model.insert(elementNum, stringPart, imagePart);
        }
        contentsChanged();
    }

    public void delete(int elementNum) {
        synchronized (Display.LOCK) {
            model.delete(elementNum);
        }
        contentsChanged();
    }

    public void deleteAll() {
        synchronized (Display.LOCK) {
            model.deleteAll();
            scrollY = 0;
        }
        contentsChanged();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        model.set(elementNum, stringPart, imagePart);
        contentsChanged();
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
        scrollToFocus();
        contentsChanged();
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        model.setSelectedFlags(selectedArray);
        contentsChanged();
    }

    public void setFitPolicy(int fitPolicy) {
        model.setFitPolicy(fitPolicy);
        contentsChanged();
    }

    public int getFitPolicy() {
        return model.fitPolicy;
    }

    public void setFont(int elementNum, Font font) {
        model.setFont(elementNum, font);
        contentsChanged();
    }

    public Font getFont(int elementNum) {
        return model.getFont(elementNum);
    }

    public void setSelectCommand(Command command) {
        if (model.type != IMPLICIT) {
            return;
        }
        if (command == SELECT_COMMAND) {
            selectCommand = SELECT_COMMAND;
            return;
        }
        selectCommand = command;
        if (command != null) {
            addCommand(command);
        }
    }

    public void removeCommand(Command cmd) {
        if (cmd != null && cmd == selectCommand) {
            selectCommand = null;
        }
        super.removeCommand(cmd);
    }

    public void setTitle(String s) {
        super.setTitle(s);
    }

    public void setTicker(Ticker ticker) {
        super.setTicker(ticker);
    }

    private int rowWidth() {
        return getWidth() - 2 * Form.MARGIN;
    }

    private void scrollToFocus() {
        if (model.focus < 0) {
            scrollY = 0;
            return;
        }
        int top = model.rowTop(model.focus, rowWidth());
        int bottom = top + model.rowHeight(model.focus, rowWidth());
        int view = bodyHeight() - 2 * Form.GAP;
        if (bottom - scrollY > view) {
            scrollY = bottom - view;  // the focused row's bottom at the bottom of the view
        }
        if (top < scrollY) {
            scrollY = top;
        }
    }

    void contentsChanged() {
        if (view != null) {
            view.changed();
        }
        super.contentsChanged();
    }

    void bodyKey(int kind, int keyCode, int action) {
        boolean implicitSelect = model.type == IMPLICIT && action == Canvas.FIRE;
        if (!implicitSelect && view.key(kind, action) >= 0) {
            super.contentsChanged();  // the box holds the change already
            return;
        }
        if ((kind == 0 || kind == 2) && (action == Canvas.UP || action == Canvas.DOWN)) {
            if (model.moveFocus(action == Canvas.UP ? -1 : 1)) {
                scrollToFocus();
                contentsChanged();
            }
            return;
        }
        if (kind != 0 || action != Canvas.FIRE || model.focus < 0) {
            return;
        }
        if (model.type == IMPLICIT) {
            Command c = selectCommand;
            if (c != null) {
                invokeCommand(c);
            }
            return;
        }
        if (model.selectFocused()) {
            contentsChanged();
        }
    }

    /** Pointer taps on the rows, through the list box painted over the body. */
    void bodyPointer(int kind, int x, int y) {
        int taken = view.pointer(kind, x, y);
        if (taken < 0) {
            return;
        }
        super.contentsChanged();
        if (kind == 1 && model.type == IMPLICIT && model.focus >= 0 && selectCommand != null) {
            invokeCommand(selectCommand);
        }
    }

    /** The toolkit's list box sets the focus arrows as it paints; the list never scrolls it. */
    void showArrows() {
        if (view.usable()) {
            Displayable._setScrollState(0);
        } else {
            super.showArrows();
        }
    }

    int bodyContentHeight() {
        int h = Form.GAP;
        for (int i = 0; i < model.size(); ++i) {
            h += model.rowHeight(i, rowWidth());
        }
        return h;
    }

    void paintBody(Graphics g, int top, int width, int height) {
        view.paint(g, 0, top, width, height, true);
    }
}
