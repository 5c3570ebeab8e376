package javax.microedition.lcdui;

import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexLabel;
import java.util.Vector;

/**
 * Something a form shows: a label above its content, a layout, commands of its own
 * that join the soft keys while it has the focus, and a preferred size that the
 * application may lock. The form asks an item for its content size, paints it and
 * hands it the keys while it has the focus.
 */
public abstract class Item {
    public static final int LAYOUT_DEFAULT = 0;
    public static final int LAYOUT_LEFT = 1;
    public static final int LAYOUT_RIGHT = 2;
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_TOP = 0x10;
    public static final int LAYOUT_BOTTOM = 0x20;
    public static final int LAYOUT_VCENTER = 0x30;
    public static final int LAYOUT_NEWLINE_BEFORE = 0x100;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;
    public static final int LAYOUT_SHRINK = 0x400;
    public static final int LAYOUT_EXPAND = 0x800;
    public static final int LAYOUT_VSHRINK = 0x1000;
    public static final int LAYOUT_VEXPAND = 0x2000;
    public static final int LAYOUT_2 = 0x4000;
    public static final int PLAIN = 0;
    public static final int HYPERLINK = 1;
    public static final int BUTTON = 2;

    private static final int LAYOUT_BITS = 0x7F33;

    String label;
    private int layout;
    final Vector commands = new Vector();
    ItemCommandListener commandListener;
    Command defaultCommand;
    private int lockedWidth = -1;
    private int lockedHeight = -1;
    /** The screen that holds the item: a form, or an alert for its indicator. */
    Screen owner;
    /** The toolkit label that draws the label, made at its first paint. */
    private WexLabel wexLabel;
    private String wexLabelText;

    Item(String label) {
        this.label = label;
    }

    public void setLabel(String label) {
        checkNotInAlert();
        this.label = label;
        changed();
    }

    public String getLabel() {
        return label;
    }

    public int getLayout() {
        return layout;
    }

    public void setLayout(int layout) {
        checkNotInAlert();
        if ((layout & ~LAYOUT_BITS) != 0) {
            throw new IllegalArgumentException();
        }
        this.layout = layout;
        changed();
    }

    public void addCommand(Command cmd) {
        checkNotInAlert();
        if (cmd == null) {
            throw new NullPointerException();
        }
        if (!commands.contains(cmd)) {
            commands.addElement(cmd);
            commandsChanged();
        }
    }

    public void removeCommand(Command cmd) {
        if (cmd == defaultCommand) {
            defaultCommand = null;
        }
        if (commands.removeElement(cmd)) {
            commandsChanged();
        }
    }

    public void setItemCommandListener(ItemCommandListener l) {
        checkNotInAlert();
        commandListener = l;
    }

    public void setDefaultCommand(Command cmd) {
        checkNotInAlert();
        defaultCommand = cmd;
        if (cmd != null) {
            addCommand(cmd);
        }
    }

    public int getPreferredWidth() {
        int w = lockedWidth >= 0 ? lockedWidth : contentWidth();
        return Math.max(Math.max(w, getMinimumWidth()), labelWidth());
    }

    public int getPreferredHeight() {
        if (lockedHeight >= 0) {
            return Math.max(lockedHeight, getMinimumHeight());
        }
        return labelHeight() + contentHeight(getPreferredWidth());
    }

    public int getMinimumWidth() {
        return Math.max(minContentWidth(), label != null && label.length() > 0 ? font().charWidth('W') : 0);
    }

    public int getMinimumHeight() {
        return labelHeight() + minContentHeight();
    }

    public void setPreferredSize(int width, int height) {
        checkNotInAlert();
        if (width < -1 || height < -1) {
            throw new IllegalArgumentException();
        }
        lockedWidth = width;
        lockedHeight = height;
        changed();
    }

    public void notifyStateChanged() {
        if (!(owner instanceof Form)) {
            throw new IllegalStateException();
        }
        ((Form) owner).notifyItemState(this);
    }

    private void checkNotInAlert() {
        if (owner instanceof Alert) {
            throw new IllegalStateException();
        }
    }

    static Font font() {
        return Font.getDefaultFont();
    }

    int labelHeight() {
        return label != null && label.length() > 0 ? TextLines.height(font(), label, Display.screenWidth() - 4) : 0;
    }

    /** Paints the label through the toolkit's label over (x, y, w, h). */
    void paintLabel(Graphics g, int x, int y, int w, int h) {
        WexLabel l;
        synchronized (commands) {
            if (wexLabel == null) {
                wexLabel = new WexLabel(0);
                wexLabel.setFont(font()._nId);
                // A label starts at its item's left edge, whatever the item's own alignment.
                wexLabel.setAlignmentX(WexComponent.ALIGN_X_LEFT);
            }
            if (!label.equals(wexLabelText)) {
                wexLabel.setText(label);
                wexLabelText = label;
            }
            l = wexLabel;
        }
        ToolkitPaint.paint(l, g, x, y, w, h);
    }

    private int labelWidth() {
        return label != null && label.length() > 0 ? TextLines.width(font(), label, Display.screenWidth() - 4) : 0;
    }

    /** The height the item takes at the given width, label included. */
    int heightAt(int width) {
        if (lockedHeight >= 0) {
            return Math.max(lockedHeight, getMinimumHeight());
        }
        return labelHeight() + contentHeight(Math.min(width, getPreferredWidth()));
    }

    /** Tells the holder that size or content changed. */
    void changed() {
        if (owner != null) {
            owner.contentsChanged();
        }
    }

    void commandsChanged() {
        if (owner != null) {
            owner.itemCommandsChanged(this);
        }
    }

    /** Invokes one of the item's commands; true when it was one. */
    boolean invokeCommand(Command c) {
        if (!commands.contains(c)) {
            return false;
        }
        ItemCommandListener l = commandListener;
        if (l != null) {
            l.commandAction(c, this);
        }
        return true;
    }

    boolean isFocusable() {
        return !commands.isEmpty();
    }

    abstract int contentWidth();

    abstract int contentHeight(int width);

    int minContentWidth() {
        return Math.min(contentWidth(), 16);
    }

    int minContentHeight() {
        return Math.min(contentHeight(contentWidth()), font().getHeight());
    }

    /** Paints the content in the rectangle (the label is the form's). */
    abstract void paintContent(Graphics g, int x, int y, int w, int h, boolean focused);

    /**
     * A key while the item has the focus (kind 0 pressed, 1 released, 2 repeated) with
     * its game action (0 for none); true when the
     * item used it. The select key runs the default command unless the item used it.
     */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (kind == 0 && action == Canvas.FIRE && defaultCommand != null) {
            return invokeCommand(defaultCommand);
        }
        return false;
    }

    /** What the item's toolkit button made of a key or pointer event: a push runs the default command. */
    boolean buttonAnswer(int answer) {
        if (answer == ButtonView.PUSHED && defaultCommand != null) {
            invokeCommand(defaultCommand);
        }
        return answer != ButtonView.NOT_TAKEN;
    }

    /** A direction key inside the item (up -1, down 1): true when it moved inside. */
    boolean traverse(int direction, int viewHeight) {
        return false;
    }

    /** The top of the focused part, relative to the content, to keep it in view. */
    int focusTop(int width) {
        return 0;
    }

    int focusHeight(int width) {
        return contentHeight(width);
    }

    void shownInForm(boolean shown) {
    }

    private boolean inView;  // the form showed part of the item when it last painted

    /**
     * Whether the form shows part of the item now (it painted it) or not (it left it out,
     * was hidden or let it go): shownInForm at each change only.
     */
    void inView(boolean seen) {
        if (seen != inView) {
            inView = seen;
            shownInForm(seen);
        }
    }

    /** The form gave the item the focus, moving in the direction of a game action (0 none). */
    void focusGained(int direction) {
    }

    void focusLost() {
    }

    /** The dotted frame of a focused item without a focus look of its own. */
    static void paintFocusFrame(Graphics g, int x, int y, int w, int h) {
        if (w > 0 && h > 0) {
            g.setColor(0x000000);
            g.setStrokeStyle(Graphics.DOTTED);
            g.drawRect(x, y, w - 1, h - 1);
            g.setStrokeStyle(Graphics.SOLID);
        }
    }

    /**
     * A pointer event in the item's content (kind 0 pressed, 1 released, 3 dragged), at
     * a point relative to the content's top left; drags and the release go to the item
     * pressed even outside it. A release inside runs the default command.
     */
    void pointerEvent(int kind, int x, int y, int w, int h) {
        if (kind == 1 && x >= 0 && y >= 0 && x < w && y < h && defaultCommand != null) {
            invokeCommand(defaultCommand);
        }
    }
}
