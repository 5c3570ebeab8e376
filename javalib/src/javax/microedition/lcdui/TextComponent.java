package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexTextBox;
import com.ombrel.wex.WexTextInput;

/**
 * What TextBox and TextField share: the text with its maximum and constraints, and the
 * toolkit text box through which the text is typed in the input-method window. A text
 * that comes back from the window is taken only when it passes the constraints and the
 * component's extra check (installed by the localized subclasses).
 */
final class TextComponent {
    private static final boolean fieldsFound = nativeInit();

    /** The extra check of this component: 0 for none, else a native check routine. */
    int extraChkFunc;
    /** The toolkit text box the text is edited in; null until the first entry. */
    WexTextBox wexTextBox;
    /** The toolkit text box that paints the text; never edited in. */
    private WexTextBox shownBox;
    final TextModel model;
    /** What to tell when a typed text was taken: the item, or null for a text box. */
    final Item item;
    /** The text box screen whose text this is, or null for an item. */
    private final Screen screen;

    /** The text of a text field item. */
    TextComponent(String text, int maxSize, int constraints, Item item) {
        this(text, maxSize, constraints, item, null);
    }

    /** The text of a text box screen. */
    TextComponent(String text, int maxSize, int constraints, Screen screen) {
        this(text, maxSize, constraints, null, screen);
    }

    private TextComponent(String text, int maxSize, int constraints, Item item, Screen screen) {
        model = new TextModel(text, maxSize, constraints);
        this.item = item;
        this.screen = screen;
    }

    // The changes an application makes: the model checks them, then the holder lays out
    // and repaints. Reading goes to the model directly.

    private void changed() {
        if (item != null) {
            item.changed();
        } else {
            screen.contentsChanged();
        }
    }

    void setString(String text) {
        model.setString(text);
        changed();
    }

    void setChars(char[] data, int offset, int length) {
        model.setChars(data, offset, length);
        changed();
    }

    void insert(String src, int position) {
        model.insert(src, position);
        changed();
    }

    void insert(char[] data, int offset, int length, int position) {
        model.insert(data, offset, length, position);
        changed();
    }

    void delete(int offset, int length) {
        model.delete(offset, length);
        changed();
    }

    int setMaxSize(int maxSize) {
        int result = model.setMaxSize(maxSize);
        changed();
        return result;
    }

    void setConstraints(int constraints) {
        model.setConstraints(constraints);
        changed();
    }

    /** A press of the select key opens the input-method window; true when it opened. */
    boolean selectKey(int kind, int action) {
        return kind == 0 && action == Canvas.FIRE && TextEntry.editText(this);
    }

    /** The toolkit text box with the model's text and attributes, made when first asked. */
    WexTextBox syncedBox() {
        if (wexTextBox == null) {
            wexTextBox = new WexTextBox(0);
        }
        sync(wexTextBox);
        return wexTextBox;
    }

    /**
     * Paints the text as the toolkit's text box draws it: a sunken frame, the outline
     * while focused, the text wrapped inside or a star for each character of a password.
     * A box of its own, so that painting never disturbs the one an entry edits in.
     */
    void paint(Graphics g, int x, int y, int w, int h, boolean focused) {
        WexTextBox box = shownBox();
        box.setState(focused ? WexComponent.FOCUSED : WexComponent.ENABLED);
        ToolkitPaint.paint(box, g, x, y, w, h);
    }

    /** The height the toolkit's text box takes for the text at a width. */
    int heightAt(int width) {
        return shownBox().getPreferredHeightWithRespectToWidth(width);
    }

    private synchronized WexTextBox shownBox() {
        if (shownBox == null) {
            shownBox = new WexTextBox(0);
            shownBox.setFont(Item.font()._nId);
        }
        sync(shownBox);
        return shownBox;
    }

    private void sync(WexTextBox box) {
        int c = model.getConstraints();
        box.setMaxSize(-1);
        box.setText(model.getString());
        box.setMaxSize(model.getMaxSize());
        box.setConstraints(c & TextField.CONSTRAINT_MASK);
        box.setPassword((c & TextField.PASSWORD) != 0);
        box.setSensitive((c & TextField.SENSITIVE) != 0);
        box.setPredictive((c & TextField.NON_PREDICTIVE) == 0);
        box.setEditable((c & TextField.UNEDITABLE) == 0);
        box.setCapitalMode((c & TextField.INITIAL_CAPS_SENTENCE) != 0 ? WexTextInput.CAPS_SENTENCE
                : (c & TextField.INITIAL_CAPS_WORD) != 0 ? WexTextInput.CAPS_WORD : WexTextInput.CAPS_UNDEFINE);
        box.setAllowedLineBreak((c & TextField.CONSTRAINT_MASK) == TextField.ANY);
    }

    boolean editable() {
        return (model.getConstraints() & TextField.UNEDITABLE) == 0;
    }

    /**
     * The text typed in the window: taken when it passes the constraints and the extra
     * check; true when it was taken.
     */
    boolean typed(String text) {
        String s = text == null ? "" : text;
        if (fieldsFound && wexTextBox != null && !nativeExtraCheck(wexTextBox.getHandle(), s)) {
            return false;
        }
        try {
            model.setString(s);
        } catch (IllegalArgumentException e) {
            return false;
        }
        return true;
    }

    private static native boolean nativeInit();

    native boolean nativeExtraCheck(int handle, String text);
}
