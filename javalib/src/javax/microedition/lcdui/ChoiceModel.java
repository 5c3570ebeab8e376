package javax.microedition.lcdui;

import java.util.Vector;

/**
 * The elements, selection and focus shared by List and ChoiceGroup, and the sizes of
 * their rows as the toolkit's list items show them: a check or radio mark in an 11-pixel
 * column on the left (none for implicit and pop-up choices), an optional image, then the
 * text. Exclusive choices keep exactly one selected element while they have any; an
 * implicit list's selection follows the focus.
 */
final class ChoiceModel {
    static final int MARK_WIDTH = 11;

    final int type;
    private final Vector strings = new Vector();
    private final Vector images = new Vector();
    private final Vector fonts = new Vector();
    private final Vector selected = new Vector();
    int fitPolicy = Choice.TEXT_WRAP_DEFAULT;
    /** A pop-up's rows show no marks. */
    boolean noMarks;
    int focus = -1;

    ChoiceModel(int type) {
        this.type = type;
    }

    /**
     * The model of a new List or ChoiceGroup with its first elements (no images when
     * images is null): the arrays are checked whole before any element is taken.
     */
    static ChoiceModel withElements(int type, String[] strings, Image[] images) {
        if (strings == null) {
            throw new NullPointerException();
        }
        if (images != null && images.length != strings.length) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < strings.length; ++i) {
            if (strings[i] == null) {
                throw new NullPointerException();
            }
        }
        ChoiceModel model = new ChoiceModel(type);
        for (int i = 0; i < strings.length; ++i) {
            model.insert(i, strings[i], images != null ? images[i] : null);
        }
        return model;
    }

    int size() {
        return strings.size();
    }

    void check(int index) {
        if (index < 0 || index >= size()) {
            throw new IndexOutOfBoundsException();
        }
    }

    String getString(int i) {
        check(i);
        return (String) strings.elementAt(i);
    }

    Image getImage(int i) {
        check(i);
        return (Image) images.elementAt(i);
    }

    Font getFont(int i) {
        check(i);
        Font f = (Font) fonts.elementAt(i);
        return f != null ? f : Font.getDefaultFont();
    }

    void setFont(int i, Font f) {
        check(i);
        fonts.setElementAt(f, i);
    }

    private static void checkElement(String s, Image img) {
        if (s == null) {
            throw new NullPointerException();
        }
        if (img != null && img.isMutable()) {
            throw new IllegalArgumentException();
        }
    }

    void insert(int i, String s, Image img) {
        if (i < 0 || i > size()) {
            throw new IndexOutOfBoundsException();
        }
        checkElement(s, img);
        strings.insertElementAt(s, i);
        images.insertElementAt(img, i);
        fonts.insertElementAt(null, i);
        selected.insertElementAt(Boolean.FALSE, i);
        if (focus < 0) {
            focus = 0;
        } else if (i <= focus) {
            ++focus;
        }
        if (isSingle() && getSelectedIndex() < 0) {
            selected.setElementAt(Boolean.TRUE, type == Choice.IMPLICIT ? focus : 0);
        }
    }

    void set(int i, String s, Image img) {
        check(i);
        checkElement(s, img);
        strings.setElementAt(s, i);
        images.setElementAt(img, i);
    }

    void delete(int i) {
        check(i);
        boolean wasSelected = isSelected(i);
        strings.removeElementAt(i);
        images.removeElementAt(i);
        fonts.removeElementAt(i);
        selected.removeElementAt(i);
        if (size() == 0) {
            focus = -1;
        } else if (focus > i || focus == size()) {
            --focus;
        }
        if (wasSelected && isSingle() && size() > 0) {
            selected.setElementAt(Boolean.TRUE, type == Choice.IMPLICIT ? focus : Math.min(i, size() - 1));
        }
    }

    void deleteAll() {
        strings.removeAllElements();
        images.removeAllElements();
        fonts.removeAllElements();
        selected.removeAllElements();
        focus = -1;
    }

    boolean isSingle() {
        return type != Choice.MULTIPLE;
    }

    boolean isSelected(int i) {
        check(i);
        return selected.elementAt(i) == Boolean.TRUE;
    }

    /** Sets one flag as it stands, without the selection rules (the toolkit applied them). */
    void storeSelected(int i, boolean on) {
        check(i);
        selected.setElementAt(on ? Boolean.TRUE : Boolean.FALSE, i);
    }

    int getSelectedIndex() {
        if (!isSingle()) {
            return -1;
        }
        for (int i = 0; i < size(); ++i) {
            if (selected.elementAt(i) == Boolean.TRUE) {
                return i;
            }
        }
        return -1;
    }

    int getSelectedFlags(boolean[] flags) {
        if (flags == null) {
            throw new NullPointerException();
        }
        if (flags.length < size()) {
            throw new IllegalArgumentException();
        }
        int n = 0;
        for (int i = 0; i < flags.length; ++i) {
            flags[i] = i < size() && isSelected(i);
            n += flags[i] ? 1 : 0;
        }
        return n;
    }

    void setSelectedIndex(int i, boolean on) {
        check(i);
        if (!isSingle()) {
            selected.setElementAt(on ? Boolean.TRUE : Boolean.FALSE, i);
            return;
        }
        if (!on) {
            return;  // an exclusive choice keeps its selection
        }
        for (int k = 0; k < size(); ++k) {
            selected.setElementAt(k == i ? Boolean.TRUE : Boolean.FALSE, k);
        }
        if (type == Choice.IMPLICIT) {
            focus = i;
        }
    }

    void setSelectedFlags(boolean[] flags) {
        if (flags == null) {
            throw new NullPointerException();
        }
        if (flags.length < size()) {
            throw new IllegalArgumentException();
        }
        if (size() == 0) {
            return;
        }
        if (isSingle()) {
            int first = 0;
            for (int i = size() - 1; i >= 0; --i) {
                if (flags[i]) {
                    first = i;
                }
            }
            setSelectedIndex(first, true);
            return;
        }
        for (int i = 0; i < size(); ++i) {
            selected.setElementAt(flags[i] ? Boolean.TRUE : Boolean.FALSE, i);
        }
    }

    void setFitPolicy(int policy) {
        if (policy < Choice.TEXT_WRAP_DEFAULT || policy > Choice.TEXT_WRAP_OFF) {
            throw new IllegalArgumentException();
        }
        fitPolicy = policy;
    }

    /** Moves the focus by one; false at either end. */
    boolean moveFocus(int step) {
        int next = focus + step;
        if (focus < 0 || next < 0 || next >= size()) {
            return false;
        }
        focus = next;
        if (type == Choice.IMPLICIT) {
            setSelectedIndex(focus, true);
        }
        return true;
    }

    /** The select key on the focused element: true when the selection changed. */
    boolean selectFocused() {
        if (focus < 0) {
            return false;
        }
        if (!isSingle()) {
            setSelectedIndex(focus, !isSelected(focus));
            return true;
        }
        if (isSelected(focus)) {
            return false;  // selecting the chosen element again changes nothing
        }
        setSelectedIndex(focus, true);
        return true;
    }

    boolean hasMarks() {
        return !noMarks && (type == Choice.EXCLUSIVE || type == Choice.MULTIPLE);
    }

    private int textWidth(int rowWidth, int i) {
        int w = rowWidth - (hasMarks() ? MARK_WIDTH : 0);
        Image img = getImage(i);
        if (img != null) {
            w -= img.getWidth() + 1;
        }
        return Math.max(1, w);
    }

    private boolean wraps() {
        return fitPolicy != Choice.TEXT_WRAP_OFF;
    }

    int rowHeight(int i, int rowWidth) {
        Font f = getFont(i);
        int h = wraps() ? TextLines.height(f, getString(i), textWidth(rowWidth, i)) : f.getHeight();
        Image img = getImage(i);
        if (img != null) {
            h = Math.max(h, img.getHeight());
        }
        return hasMarks() ? Math.max(h, MARK_WIDTH) : h;
    }

    int rowsHeight(int rowWidth) {
        int h = 0;
        for (int i = 0; i < size(); ++i) {
            h += rowHeight(i, rowWidth);
        }
        return h;
    }

    int preferredRowWidth() {
        int w = 0;
        for (int i = 0; i < size(); ++i) {
            Image img = getImage(i);
            int row = getFont(i).stringWidth(getString(i)) + (img != null ? img.getWidth() + 1 : 0);
            w = Math.max(w, row);
        }
        return w + (hasMarks() ? MARK_WIDTH : 0);
    }

    /** The top of row i when the rows start at 0. */
    int rowTop(int i, int rowWidth) {
        int y = 0;
        for (int k = 0; k < i; ++k) {
            y += rowHeight(k, rowWidth);
        }
        return y;
    }
}
