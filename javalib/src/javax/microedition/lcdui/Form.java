package javax.microedition.lcdui;

import java.util.Vector;

/**
 * A scrolling column of rows of items, each item with its label above its content,
 * packed as FormLayout says. The up and down keys move the focus along the items that
 * take it in reading order (an item may first move inside itself, as a choice group
 * between its elements); left and right move it within a row; where no item takes the
 * focus they scroll the form by a line. The focused item gets the other keys, and its
 * commands join the form's on the soft keys. A pointer press focuses the item under it,
 * which then gets the drags and the release.
 */
public class Form extends Screen {
    static final int MARGIN = 2;
    static final int GAP = 2;

    private final Vector items = new Vector();
    private ItemStateListener stateListener;
    private int focus = -1;
    /** The item a pointer press landed on: it gets the drags and the release. */
    private Item pressed;

    public Form(String title) {
        setTitle(title);
    }

    public Form(String title, Item[] items) {
        this(title);
        if (items != null) {
            for (int i = 0; i < items.length; ++i) {
                if (items[i] == null) {
                    throw new NullPointerException();
                }
                if (items[i].owner != null) {
                    throw new IllegalStateException();
                }
            }
            for (int i = 0; i < items.length; ++i) {
                append(items[i]);
            }
        }
    }

    public int append(Item item) {
        synchronized (Display.LOCK) {
            insert(items.size(), item);
            return items.size() - 1;
        }
    }

    public int append(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        return append(new StringItem(null, str));
    }

    public int append(Image img) {
        if (img == null) {
            throw new NullPointerException();
        }
        return append(new ImageItem(null, img, ImageItem.LAYOUT_DEFAULT, null));
    }

    public void insert(int itemNum, Item item) {
        if (item == null) {
            throw new NullPointerException();
        }
        synchronized (Display.LOCK) {
            if (item.owner != null) {
                throw new IllegalStateException();
            }
            if (itemNum < 0 || itemNum > items.size()) {
                throw new IndexOutOfBoundsException();
            }
            items.insertElementAt(item, itemNum);
            item.owner = this;
            if (focus >= itemNum) {
                ++focus;
            } else if (focus < 0 && item.isFocusable()) {
                setFocus(itemNum, Canvas.DOWN);
            }
        }
        contentsChanged();
    }

    public void delete(int itemNum) {
        Item item;
        synchronized (Display.LOCK) {
            item = get(itemNum);
            items.removeElementAt(itemNum);
            item.owner = null;
            if (focus == itemNum) {
                focus = -1;
                item.focusLost();
                setFocus(nextFocusable(itemNum - 1, 1), Canvas.DOWN);
                commandsChanged();
            } else if (focus > itemNum) {
                --focus;
            }
        }
        item.inView(false);
        contentsChanged();
    }

    public void deleteAll() {
        Item[] gone;
        synchronized (Display.LOCK) {
            gone = new Item[items.size()];
            items.copyInto(gone);
            for (int i = 0; i < gone.length; ++i) {
                gone[i].owner = null;
            }
            items.removeAllElements();
            focus = -1;
            scrollY = 0;
        }
        for (int i = 0; i < gone.length; ++i) {
            gone[i].inView(false);
        }
        commandsChanged();
        contentsChanged();
    }

    public void set(int itemNum, Item item) {
        if (item == null) {
            throw new NullPointerException();
        }
        Item old;
        synchronized (Display.LOCK) {
            if (item.owner != null) {
                throw new IllegalStateException();
            }
            old = get(itemNum);
            old.owner = null;
            items.setElementAt(item, itemNum);
            item.owner = this;
            if (focus == itemNum) {
                old.focusLost();
                focus = -1;
                setFocus(item.isFocusable() ? itemNum : nextFocusable(itemNum, 1), Canvas.DOWN);
                commandsChanged();
            }
        }
        old.inView(false);
        contentsChanged();
    }

    public Item get(int itemNum) {
        if (itemNum < 0 || itemNum >= items.size()) {
            throw new IndexOutOfBoundsException();
        }
        return (Item) items.elementAt(itemNum);
    }

    public void setItemStateListener(ItemStateListener iListener) {
        stateListener = iListener;
    }

    public int size() {
        return items.size();
    }

    public int getWidth() {
        return super.getWidth() - 2 * MARGIN;
    }

    public int getHeight() {
        return bodyHeight();
    }

    void notifyItemState(Item item) {
        ItemStateListener l = stateListener;
        if (l != null) {
            l.itemStateChanged(item);
        }
    }

    Item focusedItem() {
        return focus >= 0 && focus < items.size() ? (Item) items.elementAt(focus) : null;
    }

    void focusItem(Item item) {
        int i = items.indexOf(item);
        if (i >= 0 && item.isFocusable()) {
            setFocus(i, Canvas.DOWN);
            commandsChanged();
        }
        scrollToFocus();
        contentsChanged();
    }

    private void setFocus(int index, int direction) {
        Item old = focusedItem();
        if (old != null && index != focus) {
            old.focusLost();
        }
        focus = index;
        Item now = focusedItem();
        if (now != null && now != old) {
            now.focusGained(direction);
        }
    }

    private int nextFocusable(int from, int step) {
        for (int i = from + step; i >= 0 && i < items.size(); i += step) {
            if (((Item) items.elementAt(i)).isFocusable()) {
                return i;
            }
        }
        return -1;
    }

    Vector allCommands() {
        Vector own = super.allCommands();
        Item item = focusedItem();
        if (item == null || item.commands.isEmpty()) {
            return own;
        }
        Vector all = new Vector();
        for (int i = 0; i < own.size(); ++i) {
            all.addElement(own.elementAt(i));
        }
        for (int i = 0; i < item.commands.size(); ++i) {
            if (!all.contains(item.commands.elementAt(i))) {
                all.addElement(item.commands.elementAt(i));
            }
        }
        return all;
    }

    void invokeCommand(Command c) {
        Item item = focusedItem();
        if (item != null && item.invokeCommand(c)) {
            return;
        }
        super.invokeCommand(c);
    }

    void itemCommandsChanged(Item item) {
        if (item == focusedItem()) {
            commandsChanged();
        } else if (focus < 0 && item.isFocusable()) {
            setFocus(items.indexOf(item), Canvas.DOWN);
            commandsChanged();
        }
    }

    int contentWidth() {
        return getWidth();
    }

    /** The items packed into rows at the form's width. */
    private FormLayout layout() {
        return FormLayout.of(items, contentWidth());
    }

    int bodyContentHeight() {
        return layout().height;
    }

    private void scrollBy(FormLayout rows, int dy) {
        int max = Math.max(0, rows.height - bodyHeight());
        scrollY = Math.max(0, Math.min(max, scrollY + dy));
    }

    /** Scrolls so that the focused part of the focused item is in view. */
    private void scrollToFocus() {
        Item item = focusedItem();
        if (item == null) {
            return;
        }
        FormLayout rows = layout();
        int w = rows.width(focus);
        int top = rows.y(focus);
        int partTop = top + item.labelHeight() + item.focusTop(w);
        int partBottom = partTop + item.focusHeight(w);
        int view = bodyHeight();
        if (partBottom - scrollY > view) {
            scrollY = partBottom - view;
        }
        if (top - scrollY < 0 || partBottom - partTop > view) {
            scrollY = top;
        }
        if (partTop - scrollY < 0) {
            scrollY = partTop;
        }
        scrollBy(rows, 0);
    }

    void bodyKey(int kind, int keyCode, int action) {
        Item item = focusedItem();
        if (item != null && item.keyEvent(kind, keyCode, action)) {
            scrollToFocus();
            contentsChanged();
            return;
        }
        if (kind != 0 && kind != 2) {
            return;
        }
        boolean vertical = action == Canvas.UP || action == Canvas.DOWN;
        if (!vertical && action != Canvas.LEFT && action != Canvas.RIGHT) {
            return;
        }
        int step = action == Canvas.UP || action == Canvas.LEFT ? -1 : 1;
        if (vertical && item != null && item.traverse(step, bodyHeight())) {
            scrollToFocus();
            contentsChanged();
            return;
        }
        int next = nextFocusable(focus, step);
        if (focus < 0) {
            next = step > 0 ? nextFocusable(-1, 1) : -1;
        }
        FormLayout rows = layout();
        if (!vertical) {
            // Left and right move along the reading order within a row only.
            if (next >= 0 && item != null && rows.y(next) < rows.y(focus) + rows.height(focus)
                    && rows.y(focus) < rows.y(next) + rows.height(next)) {
                moveFocus(next, action);
            }
            return;
        }
        int lineStep = Item.font().getHeight();
        if (next >= 0) {
            int nextTop = rows.y(next) - scrollY;
            int nextBottom = nextTop + rows.height(next);
            if (nextTop > bodyHeight() + lineStep || nextBottom < -lineStep) {
                // The next focusable item is more than a line away: scroll towards it first.
                scrollBy(rows, step * lineStep);
            } else {
                moveFocus(next, action);
                return;
            }
        } else {
            scrollBy(rows, step * lineStep);
        }
        contentsChanged();
    }

    void bodyPointer(int kind, int x, int y) {
        int fx = x - MARGIN;
        int fy = y + scrollY;
        if (kind == 0) {
            int at = layout().itemAt(fx, fy);
            pressed = at >= 0 ? (Item) items.elementAt(at) : null;
            if (pressed != null && pressed.isFocusable() && at != focus) {
                moveFocus(at, 0);
            }
        } else if (kind != 1 && kind != 3) {
            return;
        }
        Item item = pressed;
        int at = item == null ? -1 : items.indexOf(item);
        if (kind == 1) {
            pressed = null;
        }
        if (at < 0) {
            return;
        }
        FormLayout rows = layout();
        int labelH = item.labelHeight();
        int top = rows.y(at) + labelH - scrollY;
        item.pointerEvent(kind, fx - rows.x(at), y - top, rows.width(at), rows.height(at) - labelH);
        contentsChanged();
    }

    private void moveFocus(int index, int direction) {
        setFocus(index, direction);
        commandsChanged();
        scrollToFocus();
        contentsChanged();
    }

    void showNotifyInternal() {
        super.showNotifyInternal();
        if (focus < 0) {
            int first = nextFocusable(-1, 1);
            if (first >= 0) {
                setFocus(first, 0);
                commandsChanged();
            }
        }
        // The items the body shows hear of it when it paints them.
    }

    void hideNotifyInternal() {
        super.hideNotifyInternal();
        for (int i = 0; i < items.size(); ++i) {
            ((Item) items.elementAt(i)).inView(false);
        }
    }

    void paintBody(Graphics g, int top, int width, int height) {
        FormLayout rows = layout();
        for (int i = 0; i < items.size(); ++i) {
            Item item = (Item) items.elementAt(i);
            int x = MARGIN + rows.x(i);
            int y = top - scrollY + rows.y(i);
            int w = rows.width(i);
            int h = rows.height(i);
            boolean seen = y + h > top && y < top + height && w > 0;
            item.inView(seen);  // a scrolled-out item is told it is hidden, and shown again
            if (seen) {
                int labelH = item.labelHeight();
                if (labelH > 0) {
                    item.paintLabel(g, x, y, w, labelH);
                }
                item.paintContent(g, x, y + labelH, w, h - labelH, i == focus);
                g.setClip(0, top, width, height);
            }
        }
    }

    void paintOverlay(Graphics g, int width, int height) {
        Item item = focusedItem();
        if (item instanceof ChoiceGroup) {
            ((ChoiceGroup) item).paintOpenPopup(g, width, height);
        }
    }

    /** Keys go to an open command menu, then to the focused pop-up's open drop-down. */
    boolean menuKey(int kind, int platformKey) {
        if (super.menuKey(kind, platformKey)) {
            return true;
        }
        Item item = focusedItem();
        return item instanceof ChoiceGroup && ((ChoiceGroup) item).popupKey(kind, platformKey);
    }

    /** Presses and releases go to an open command menu, then to the focused pop-up's open drop-down. */
    boolean menuPointer(int kind, int x, int y) {
        if (super.menuPointer(kind, x, y)) {
            return true;
        }
        Item item = focusedItem();
        return item instanceof ChoiceGroup && ((ChoiceGroup) item).popupPointer(kind, x, y);
    }

    boolean itemEvent(int[] event) {
        Item item = focusedItem();
        return item instanceof ChoiceGroup && ((ChoiceGroup) item).popupEvent(event);
    }
}
