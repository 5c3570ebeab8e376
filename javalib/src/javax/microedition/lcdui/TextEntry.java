package javax.microedition.lcdui;

import com.ombrel.wex.AbstractWexGUIEvent;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexDateField;
import com.ombrel.wex.WexTextBox;
import jp.co.dovra.cldc.im.InputMethod;
import jp.co.dovra.cldc.im.InputMethodEventListener;

/**
 * Text and date entry of the lcdui: one entry at a time, through the toolkit. A text is
 * typed in the input-method window: the text box is made active, which asks for the
 * screen; once granted the window opens, and when the developer confirms or cancels the
 * box is made inactive again, which brings the text back (event TEXT_CHANGED). A date is
 * set in the toolkit's full-screen editor, which takes the keys while it is open and
 * reports the saved value (event TIME_CHANGED). Everything runs under Display.LOCK.
 */
final class TextEntry implements InputMethodEventListener {
    private static final int KEY_REPEATED = 2;
    private static final int WEX_CLICKED = 3;
    private static final int WEX_SELECT = 20;
    private static final int GUI_OCCUPY_SCREEN = 0x10004;
    private static final int GUI_RELEASE_SCREEN = 0x10005;
    private static final int GUI_CHANGED = 0x10009;

    private static final TextEntry INSTANCE = new TextEntry();

    private static TextComponent text;
    private static DateField date;
    /** The field whose editor closed last: its saved value is reported after the close. */
    private static DateField closedDate;
    private static boolean screenTaken;

    private TextEntry() {
    }

    /** Opens the input-method window on the component; false when there is no toolkit. */
    static boolean editText(TextComponent component) {
        if (text != null || date != null || !component.editable()) {
            return text == component;
        }
        WexTextBox box = component.syncedBox();
        if (box == null) {
            return false;
        }
        InputMethod.setEventListener(INSTANCE);
        text = component;
        box.setState(WexComponent.FOCUSED);
        box.processKeyEvent(WEX_CLICKED, WEX_SELECT, '\0');
        if (box.getState() != WexComponent.ACTIVE) {
            // Not taken now (a repaint was still queued): the key is an ordinary one.
            text = null;
            return false;
        }
        return true;
    }

    /** Opens the date editor on the field; false when there is no toolkit. */
    static boolean editDate(DateField field) {
        if (text != null || date != null) {
            return date == field;
        }
        WexDateField wex = field.syncedField();
        if (wex == null) {
            return false;
        }
        date = field;
        if (wex.getState() < WexComponent.FOCUSED) {
            wex.setState(WexComponent.FOCUSED);
        }
        wex.processKeyEvent(WEX_CLICKED, WEX_SELECT, '\0');
        return true;
    }

    /** While an entry holds the screen the lcdui leaves the LCD alone. */
    static boolean screenTaken() {
        return screenTaken;
    }

    /** A key while the date editor is open goes to it (toolkit key codes are the platform's). */
    static boolean key(int kind, int platformKey) {
        if (date == null || !screenTaken) {
            return date != null || text != null;
        }
        WexDateField wex = date.wexField();
        if (kind == WEX_CLICKED || kind == KEY_REPEATED) {
            wex.processKeyEvent(kind, platformKey, '\0');
        }
        return true;
    }

    /** A toolkit event of the entry's component; false when it is someone else's. */
    static boolean guiEvent(int[] event) {
        int handle = event[1];
        int id = event[3];
        if (text != null && text.wexTextBox != null && handle == text.wexTextBox.getHandle()) {
            textEvent(id, event);
            return true;
        }
        DateField field = date != null ? date : closedDate;
        if (field != null && field.wexField() != null && handle == field.wexField().getHandle()) {
            dateEvent(field, id, event);
            return true;
        }
        return false;
    }

    private static void textEvent(int id, int[] event) {
        TextComponent component = text;
        if (id == GUI_OCCUPY_SCREEN) {
            screenTaken = true;
            AbstractWexGUIEvent.fromEventWords(event).notifyDone();
        } else if (id == GUI_CHANGED) {
            String typed = component.wexTextBox.getText();
            if (!component.typed(typed)) {
                System.out.println("text refused by the constraints");
            } else if (component.item != null) {
                Item item = component.item;
                item.changed();
                if (item.owner instanceof Form) {
                    ((Form) item.owner).notifyItemState(item);
                }
            }
        } else if (id == GUI_RELEASE_SCREEN) {
            screenTaken = false;
            text = null;
        }
    }

    private static void dateEvent(DateField field, int id, int[] event) {
        if (id == GUI_OCCUPY_SCREEN && field == date) {
            screenTaken = true;
            AbstractWexGUIEvent.fromEventWords(event).notifyDone();
        } else if (id == GUI_CHANGED) {
            field.saved(event[4], event[5]);
        } else if (id == GUI_RELEASE_SCREEN && field == date) {
            screenTaken = false;
            closedDate = field;
            date = null;
        }
    }

    /** The entry ended in the window (confirmed, cancelled or interrupted). */
    public void inputMethodEvent(int event) {
        synchronized (Display.LOCK) {
            TextComponent component = text;
            if (component == null || component.wexTextBox == null) {
                return;
            }
            WexTextBox box = component.wexTextBox;
            if (box.getState() == WexComponent.ACTIVE) {
                box.processKeyEvent(WEX_CLICKED, WEX_SELECT, '\0');
            }
        }
    }
}
