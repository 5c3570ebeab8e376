package javax.microedition.lcdui;

import com.ombrel.micro.lcdui.UiStatuses;
import com.ombrel.wex.WexCommandMenu;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexList;

/**
 * The full-screen menu of the commands that did not get a soft key: the toolkit's
 * command menu, shown over the screen while it is open. The toolkit takes its keys (up
 * and down move the focus, select or a digit chooses: 1 to 9, and 0 for the tenth,
 * while there are at most ten; the left soft key, "Back", closes it), paints its own
 * changes at once, and tells the choice through a toolkit event.
 */
final class CommandMenu {
    static final String BACK_LABEL = "Back";
    /** event: not the menu's. */
    static final int NOT_MINE = -3;
    /** event: the menu stays open. */
    static final int STAY = -2;
    /** event: the menu closed without a choice. */
    static final int CLOSE = -1;

    final Command[] commands;
    private WexCommandMenu wex;

    CommandMenu(Command[] commands) {
        this.commands = commands;
    }

    /** Shows the toolkit menu, focused on the first command, over the whole screen. */
    synchronized void open() {
        WexComponent.nativeUIGraphicsInit();  // the toolkit's screen size, as the display has it now
        WexCommandMenu m = new WexCommandMenu(0);
        for (int i = 0; i < commands.length; ++i) {
            m.insertItem(i);
            m.setText(i, commands[i].getLabel());
        }
        m.setSize(Display.screenWidth(), Display.screenHeight());
        m.setState(WexComponent.FOCUSED);  // smooth: active at once, so it takes the keys
        wex = m;
        UiStatuses.cover();  // no video of the screen below draws over the menu
        m.show(WexComponent.getGraphics());
    }

    /** A key while the menu is open: the repeats and clicks go to the toolkit menu. */
    synchronized void key(int kind, int platformKey) {
        if (wex != null && (kind == KEY_REPEATED || kind == KEY_CLICKED)) {
            wex.processKeyEvent(kind, platformKey, '\0');
        }
    }

    /**
     * A press (kind 0) or release (kind 1) on the screen: the press focuses the command
     * under it, the release on the focused command chooses it.
     */
    synchronized void pointer(int kind, int x, int y) {
        if (wex != null && (kind == 0 || kind == 1)) {
            wex.processPointerEvent(kind == 0 ? POINTER_PRESSED : POINTER_RELEASED, 0, x, y);
        }
    }

    /** A toolkit event: NOT_MINE, CLOSE, or the index of the chosen command. */
    synchronized int event(int[] event) {
        if (wex == null || event[1] != wex.getHandle()) {
            return NOT_MINE;
        }
        if (event[3] == WexList.SELECTION_CHANGED) {
            int index = event[4];
            return index >= 0 && index < commands.length ? index : STAY;
        }
        return event[3] == WexCommandMenu.CANCELED ? CLOSE : STAY;
    }

    /** The whole screen painted again: the menu goes over it. */
    synchronized void paint(Graphics g, int width, int height) {
        if (wex == null) {
            return;
        }
        // A drawing call hands the whole screen's clip to the native context the menu draws on.
        g.setClip(0, 0, width, height);
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, width, height);
        wex.paint(g._nId);
    }

    /** Hides the toolkit menu, which gives the toolkit's listener back, and drops it. */
    synchronized void dispose() {
        WexCommandMenu m = wex;
        wex = null;
        if (m != null) {
            m.hide();
            m.dispose();
            UiStatuses.uncover();
        }
    }

    private static final int KEY_REPEATED = 2;
    private static final int KEY_CLICKED = 3;
    private static final int POINTER_PRESSED = 0;
    private static final int POINTER_RELEASED = 2;
}
