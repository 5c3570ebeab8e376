package javax.microedition.lcdui;

import com.ombrel.wex.WexCommandMenu;
import com.ombrel.wex.WexComponent;

/**
 * The full-screen menu of the commands that did not get a soft key, drawn by the
 * toolkit's command menu: the title "Menu" centred and underlined over the numbered
 * labels. Up and down move the focus, select or a digit chooses (1 to 9, and 0 for the
 * tenth, while there are at most ten), the left soft key ("Back") closes the menu.
 */
final class CommandMenu {
    static final String TITLE = "Menu";
    static final String BACK_LABEL = "Back";
    /** keyEvent: the menu stays open. */
    static final int STAY = -2;
    /** keyEvent: the menu closes without a choice. */
    static final int CLOSE = -1;

    final Command[] commands;
    int focus;
    /** Made at the first paint; painting and disposing take turns on this object. */
    private WexCommandMenu wex;
    private boolean closed;

    CommandMenu(Command[] commands) {
        this.commands = commands;
    }

    /** STAY, CLOSE or the index of the chosen command. */
    int keyEvent(int kind, int keyCode) {
        if (kind != 0 && kind != 2) {
            return STAY;
        }
        if (keyCode == Canvas.SOFT1) {
            return kind == 0 ? CLOSE : STAY;
        }
        if (keyCode >= Canvas.KEY_NUM0 && keyCode <= Canvas.KEY_NUM9) {
            int index = keyCode == Canvas.KEY_NUM0 ? 9 : keyCode - Canvas.KEY_NUM1;
            return kind == 0 && commands.length <= 10 && index < commands.length ? index : STAY;
        }
        int action = Screen.action(keyCode);
        if (action == Canvas.UP && focus > 0) {
            --focus;
        } else if (action == Canvas.DOWN && focus < commands.length - 1) {
            ++focus;
        } else if (action == Canvas.FIRE && kind == 0) {
            return focus;
        }
        return STAY;
    }

    /**
     * Draws through the toolkit's command menu: the items are its own, focused as the
     * keys moved the focus here. It is never shown, so it takes no keys and posts
     * nothing: the choice stays with keyEvent.
     */
    synchronized void paint(Graphics g, int width, int height) {
        if (closed) {
            return;
        }
        WexCommandMenu m = wex;
        if (m == null) {
            m = new WexCommandMenu(0);
            for (int i = 0; i < commands.length; ++i) {
                m.insertItem(i);
                m.setText(i, commands[i].getLabel());
            }
            m.setState(WexComponent.FOCUSED);
            wex = m;
        }
        m.setSize(width, height);
        m.setFocusedIndex(focus);
        // A drawing call hands the whole screen's clip to the native context the menu draws on.
        g.setClip(0, 0, width, height);
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, width, height);
        m.paint(g._nId);
    }

    /** The toolkit menu goes with the closed menu. */
    synchronized void dispose() {
        closed = true;
        WexCommandMenu m = wex;
        wex = null;
        if (m != null) {
            m.dispose();
        }
    }
}
