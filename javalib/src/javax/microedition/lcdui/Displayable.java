package javax.microedition.lcdui;

import java.util.Vector;

import com.ombrel.micro.lcdui.UiStatuses;

/**
 * Something the display can show: its title, ticker, commands and command listener.
 * The commands of the current displayable are on the soft keys: the first one that
 * goes back or ends (BACK, CANCEL, STOP, EXIT) on the left key, the first other one on
 * the right key, each by priority and then in the order they were added; a key left
 * free takes the next command of the other kind. With more than two commands the left
 * key keeps its command and the right key, "Menu", opens the command menu of the rest.
 */
public abstract class Displayable {
    static final int SOFT_KEY_LEFT = 0;
    static final int SOFT_KEY_RIGHT = 1;

    private String title;
    private Ticker ticker;
    private final Vector commands = new Vector();
    private CommandListener listener;
    boolean fullScreen;
    Display display;
    private final Command[] softKeyCommands = new Command[2];
    /** The right key's stand-in when there are more commands than keys. */
    private static final Command MENU_KEY = new Command("Menu", Command.SCREEN, 0);
    private Command[] menuCommands;
    private CommandMenu menu;

    Displayable() {
    }

    public String getTitle() {
        return title;
    }

    public void setTitle(String s) {
        title = s;
        headerChanged();
    }

    public Ticker getTicker() {
        return ticker;
    }

    public void setTicker(Ticker ticker) {
        Ticker old = this.ticker;
        this.ticker = ticker;
        if (isShown() && old != ticker) {
            if (old != null) {
                old.stop(this);
            }
            if (ticker != null) {
                ticker.start(this);
            }
        }
        headerChanged();
    }

    void headerChanged() {
    }

    public boolean isShown() {
        Display d = display;
        return d != null && d.isShowing(this);
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        synchronized (commands) {
            if (commands.contains(cmd)) {
                return;
            }
            commands.addElement(cmd);
        }
        commandsChanged();
    }

    public void removeCommand(Command cmd) {
        boolean removed;
        synchronized (commands) {
            removed = commands.removeElement(cmd);
        }
        if (removed) {
            commandsChanged();
        }
    }

    public void setCommandListener(CommandListener l) {
        listener = l;
    }

    public int getWidth() {
        return Display.screenWidth();
    }

    public int getHeight() {
        return Display.screenHeight();
    }

    protected void sizeChanged(int w, int h) {
    }

    void commandsChanged() {
        if (isShown()) {
            display.callInUiThread(Display.UPDATE_SOFT_KEYS);
        }
    }

    /**
     * A system screen (the permission question) owns the display: no application paint and
     * no soft-key label of the application reaches the LCD until it gives the display back
     * with a whole repaint.
     */
    static boolean screenOccupied() {
        return UiStatuses.occupyScreenObject != null;
    }

    /** Places the commands on the soft keys and shows their labels. */
    void updateSoftKeys() {
        if (screenOccupied()) {
            return;  // placed again when the system screen gives the display back
        }
        Command left = null;
        Command right = null;
        Vector sorted;
        synchronized (commands) {
            sorted = sortedCommands();
        }
        if (menu != null) {
            nativeResetSoftLabels();
            nativeSetSoftLabel(SOFT_KEY_LEFT, CommandMenu.BACK_LABEL);
            return;
        }
        for (int i = 0; i < sorted.size(); ++i) {
            Command c = (Command) sorted.elementAt(i);
            if (c.isNegative() && left == null) {
                left = c;
            } else if (!c.isNegative() && right == null) {
                right = c;
            }
        }
        menuCommands = null;
        if (sorted.size() > 2) {
            // More commands than keys: the right key opens the menu of all the others.
            if (left == null) {
                left = (Command) sorted.elementAt(0);
            }
            Vector rest = new Vector();
            for (int i = 0; i < sorted.size(); ++i) {
                if (sorted.elementAt(i) != left) {
                    rest.addElement(sorted.elementAt(i));
                }
            }
            menuCommands = new Command[rest.size()];
            rest.copyInto(menuCommands);
            right = MENU_KEY;
        } else {
            for (int i = 0; i < sorted.size(); ++i) {
                Command c = (Command) sorted.elementAt(i);
                if (c == left || c == right) {
                    continue;
                }
                if (left == null) {
                    left = c;
                } else if (right == null) {
                    right = c;
                }
            }
        }
        softKeyCommands[SOFT_KEY_LEFT] = left;
        softKeyCommands[SOFT_KEY_RIGHT] = right;
        nativeResetSoftLabels();
        if (left != null) {
            nativeSetSoftLabel(SOFT_KEY_LEFT, left.getLabel());
        }
        if (right != null) {
            nativeSetSoftLabel(SOFT_KEY_RIGHT, right.getLabel());
        }
    }

    /** The commands on the soft keys: the displayable's own and those of what has the focus. */
    Vector allCommands() {
        return commands;
    }

    /** Runs a command for the user: an item's command goes to the item's listener. */
    void invokeCommand(Command c) {
        CommandListener l = listener;
        if (l != null) {
            l.commandAction(c, this);
        }
    }

    CommandListener getCommandListener() {
        return listener;
    }

    /** Keys while the command menu is open go to it, as the platform gave them; true when they did. */
    boolean menuKey(int kind, int platformKey) {
        CommandMenu m = menu;
        if (m == null) {
            return false;
        }
        m.key(kind, platformKey);
        return true;
    }

    /** A press (kind 0) or release (kind 1) on the LCD while the command menu is open goes to it. */
    boolean menuPointer(int kind, int x, int y) {
        CommandMenu m = menu;
        if (m == null) {
            return false;
        }
        m.pointer(kind, x, y);
        return true;
    }

    /** A toolkit event of the open command menu: its choice closes it; true when it was the menu's. */
    boolean menuEvent(int[] event) {
        CommandMenu m = menu;
        if (m == null) {
            return false;
        }
        int choice = m.event(event);
        if (choice == CommandMenu.NOT_MINE) {
            return false;
        }
        if (choice != CommandMenu.STAY) {
            closeMenu();
            if (choice >= 0) {
                invokeCommand(m.commands[choice]);
            }
        }
        return true;
    }

    /** A toolkit event of an item the displayable shows; true when it was one's. */
    boolean itemEvent(int[] event) {
        return false;
    }

    private void openMenu() {
        menu = new CommandMenu(menuCommands);
        menu.open();
        updateSoftKeys();
        repaintForMenu();
    }

    void closeMenu() {
        CommandMenu m = menu;
        menu = null;
        if (m != null) {
            m.dispose();
        }
        updateSoftKeys();
        repaintForMenu();
    }

    boolean isMenuOpen() {
        return menu != null;
    }

    private void repaintForMenu() {
        Display d = display;
        if (d != null && isShown()) {
            d.callInUiThread(Display.REPAINT_SCREEN);
        }
    }

    /** The open command menu over the whole screen. */
    void paintMenu(Graphics g, int width, int height) {
        CommandMenu m = menu;
        if (m != null) {
            m.paint(g, width, height);
        }
    }

    private Vector sortedCommands() {
        Vector all = allCommands();
        Vector sorted = new Vector(all.size());
        for (int i = 0; i < all.size(); ++i) {
            Command c = (Command) all.elementAt(i);
            int at = sorted.size();
            while (at > 0 && ((Command) sorted.elementAt(at - 1)).getPriority() > c.getPriority()) {
                --at;
            }
            sorted.insertElementAt(c, at);
        }
        return sorted;
    }

    /** True when a command sits on the soft key and its listener was told. */
    boolean softKeyPressed(int softKey) {
        Command c = softKeyCommands[softKey];
        if (c == null) {
            return false;
        }
        if (c == MENU_KEY) {
            openMenu();
        } else {
            invokeCommand(c);
        }
        return true;
    }

    boolean hasSoftKeyCommand(int softKey) {
        return softKeyCommands[softKey] != null;
    }

    /** Shown: full-screen layout as asked, soft keys, then the subclass' own notice. */
    void shown() {
        nativeSetFullScreenMode(fullScreen);
        updateSoftKeys();
        showNotifyInternal();
    }

    void hidden() {
        CommandMenu m = menu;
        menu = null;
        if (m != null) {
            m.dispose();
        }
        hideNotifyInternal();
    }

    void showNotifyInternal() {
    }

    void hideNotifyInternal() {
    }

    /** Sets the soft-key bar's arrows for what the displayable shows: none by default. */
    void showArrows() {
        Display.nativeClearArrows();
    }

    /** Draws the displayable onto the screen; the soft-key bar goes over it afterwards. */
    abstract void paintScreen(int x, int y, int w, int h);

    void keyEvent(int kind, int keyCode) {
    }

    void pointerEvent(int kind, int x, int y) {
    }

    static native boolean nativeSetFullScreenMode(boolean mode);

    static native boolean nativeGetFullScreenMode();

    static native void nativeSetSoftLabel(int index, String label);

    static native void nativeResetSoftLabels();

    static native void nativePaintSoftkey();

    static native void _setFocusState(int state);

    static native void _setScrollState(int state);

    static native int nativeGetCommandKey(int command);

    static native int translateKeyCode(int platformKey);

    static native int _getPlatformKeyCode(int keyCode);

    static native int[] getCommandTypePriority();

    static native void nativeSetHighLevelGraphics(int value);

    static native void _setScrollPosition(int a, int b, int c, int d, int e);

    static native int nativeGetUserKeyBase();

    static native boolean enableMappedBackCommand();

    static native boolean checkCommandPriorityFirst();

    /** 1 while a new screen size waits, 2 while a rotation runs, 0 otherwise. */
    static native int nativeIsScreenRotate();

    /** Takes the waiting size into size[0], size[1] and switches the layout for it; the word after it. */
    static native int nativeScreenRotateBegin(int[] size);

    static native void nativeNotifyScreenRotateEnd();
}
