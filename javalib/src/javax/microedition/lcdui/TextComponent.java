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
    final TextModel model;
    /** What to tell when a typed text was taken: the item, or null for a text box. */
    final Item item;

    TextComponent(String text, int maxSize, int constraints, Item item) {
        model = new TextModel(text, maxSize, constraints);
        this.item = item;
    }

    /** The toolkit text box with the model's text and attributes, made when first asked. */
    WexTextBox syncedBox() {
        if (!WexComponent.isStarted()) {
            return null;
        }
        if (wexTextBox == null) {
            wexTextBox = new WexTextBox(0);
        }
        WexTextBox box = wexTextBox;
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
        return box;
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
