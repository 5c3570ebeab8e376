package javax.microedition.lcdui;

/**
 * The full-screen menu of the commands that did not get a soft key: the title "Menu"
 * centred and underlined over a framed list of numbered labels. Up and down move the
 * focus, select or a digit chooses (1 to 9, and 0 for the tenth, while there are at
 * most ten), the left soft key ("Back") closes the menu.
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

    static int numberWidth(Font f) {
        int w = 0;
        for (char d = '0'; d <= '9'; ++d) {
            w = Math.max(w, f.stringWidth("" + d + d + "."));
        }
        return w;
    }

    void paint(Graphics g, int width, int height) {
        Font f = Item.font();
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, width, height);
        g.setColor(0x000000);
        g.setFont(f);
        int titleHeight = f.getHeight() + 3;
        g.drawString(TITLE, (width - f.stringWidth(TITLE)) / 2, 1, Graphics.TOP | Graphics.LEFT);
        g.drawLine(0, titleHeight - 1, width - 1, titleHeight - 1);
        // The list box, active: black outer frame, grey inner frame, insets 3, 3, 3, 7.
        int boxY = titleHeight + 1;
        int boxH = height - boxY;
        g.drawRect(0, boxY, width - 1, boxH - 1);
        g.setColor(0x808080);
        g.drawRect(1, boxY + 1, width - 3, boxH - 3);
        int rowH = f.getHeight();
        int visible = Math.max(1, (boxH - 10) / rowH);
        int first = Math.max(0, Math.min(focus - visible + 1, commands.length - visible));
        int numbers = commands.length <= 10 ? numberWidth(f) : 0;
        int y = boxY + 3;
        for (int i = first; i < commands.length && i < first + visible; ++i) {
            g.setColor(0x000000);
            if (numbers > 0) {
                g.drawString((i == 9 ? "0" : String.valueOf(i + 1)) + ".", 3, y, Graphics.TOP | Graphics.LEFT);
            }
            g.drawString(commands[i].getLabel(), 3 + numbers, y, Graphics.TOP | Graphics.LEFT);
            if (i == focus) {
                g.setStrokeStyle(Graphics.DOTTED);
                g.drawRect(3, y, width - 7, rowH - 1);
                g.setStrokeStyle(Graphics.SOLID);
            }
            y += rowH;
        }
    }
}
