package javax.microedition.lcdui;

import java.util.Vector;

/**
 * Packs a form's items into rows, in item order, as many to a row as fit. A row ends
 * before an item that asks for a new line, that changes the horizontal alignment, that
 * stands alone (the classic choice group, date field, gauge and text field without
 * LAYOUT_2, a string starting with a newline) or that does not fit the rest of the row;
 * and after an item that asks for it or stands alone. In each row the shrinkable items
 * grow back towards their preferred width first, the expandable ones take what space is
 * left, and the row is aligned in what remains. Items sit at the bottom of their row
 * unless they ask for the top, the middle or the whole height.
 */
final class FormLayout {
    /** Space between items in a row and between rows. */
    static final int GAP = 2;

    /** Item boxes (label and content) relative to the unscrolled item area: x, y, w, h each. */
    final int[] boxes;
    /** The height of all rows, the gaps above the first and below the last included. */
    final int height;

    private FormLayout(int[] boxes, int height) {
        this.boxes = boxes;
        this.height = height;
    }

    static FormLayout of(Vector items, int width) {
        int n = items.size();
        int[] boxes = new int[4 * n];
        int y = GAP;
        int rowStart = 0;
        int used = 0;
        int alignment = Item.LAYOUT_LEFT;
        int rowAlignment = alignment;
        boolean breakAfter = false;
        for (int i = 0; i < n; ++i) {
            Item item = (Item) items.elementAt(i);
            int layout = item.getLayout();
            boolean breakBefore = breakAfter || (layout & Item.LAYOUT_NEWLINE_BEFORE) != 0 || standsAlone(item)
                    || startsWithNewline(item);
            int h = layout & Item.LAYOUT_CENTER;
            if (h != 0 && h != alignment) {
                alignment = h;
                breakBefore = true;
            }
            int w = startWidth(item, width);
            if (i > rowStart && used + GAP + w > width) {
                breakBefore = true;
            }
            if (breakBefore && i > rowStart) {
                y = finishRow(items, rowStart, i, rowAlignment, width, y, boxes) + GAP;
                rowStart = i;
                used = 0;
            }
            if (i == rowStart) {
                rowAlignment = alignment;
            }
            used += (i > rowStart ? GAP : 0) + w;
            boxes[4 * i + 2] = w;
            breakAfter = (layout & Item.LAYOUT_NEWLINE_AFTER) != 0 || standsAlone(item) || endsWithNewline(item);
        }
        if (n > rowStart) {
            y = finishRow(items, rowStart, n, rowAlignment, width, y, boxes) + GAP;
        }
        return new FormLayout(boxes, y);
    }

    private static boolean standsAlone(Item item) {
        if ((item.getLayout() & Item.LAYOUT_2) != 0) {
            return false;
        }
        return item instanceof ChoiceGroup || item instanceof DateField || item instanceof Gauge
                || item instanceof TextField;
    }

    private static boolean startsWithNewline(Item item) {
        if (!(item instanceof StringItem)) {
            return false;
        }
        String t = ((StringItem) item).getText();
        return t != null && t.length() > 0 && t.charAt(0) == '\n';
    }

    private static boolean endsWithNewline(Item item) {
        if (!(item instanceof StringItem)) {
            return false;
        }
        String t = ((StringItem) item).getText();
        return t != null && t.length() > 0 && t.charAt(t.length() - 1) == '\n';
    }

    private static boolean has(Item item, int directive) {
        return (item.getLayout() & directive) != 0;
    }

    /** The width an item asks for before the row shares out its free space. */
    private static int startWidth(Item item, int width) {
        int w = has(item, Item.LAYOUT_SHRINK) ? item.getMinimumWidth() : item.getPreferredWidth();
        return Math.max(0, Math.min(width, w));
    }

    /** Sizes and places the items from..to-1 as one row at y; answers the row's bottom. */
    private static int finishRow(Vector items, int from, int to, int alignment, int width, int y, int[] boxes) {
        int free = width - GAP * (to - from - 1);
        for (int i = from; i < to; ++i) {
            free -= boxes[4 * i + 2];
        }
        free = growShrinkable(items, from, to, free, boxes);
        free = growExpandable(items, from, to, free, boxes);
        int x = 0;
        if (free > 0 && alignment == Item.LAYOUT_CENTER) {
            x = free / 2;
        } else if (free > 0 && alignment == Item.LAYOUT_RIGHT) {
            x = free;
        }
        int rowHeight = 0;
        for (int i = from; i < to; ++i) {
            Item item = (Item) items.elementAt(i);
            int w = boxes[4 * i + 2];
            int h = has(item, Item.LAYOUT_VSHRINK) ? item.getMinimumHeight() : item.heightAt(w);
            boxes[4 * i + 3] = h;
            rowHeight = Math.max(rowHeight, h);
        }
        for (int i = from; i < to; ++i) {
            Item item = (Item) items.elementAt(i);
            int h = boxes[4 * i + 3];
            int v = item.getLayout() & Item.LAYOUT_VCENTER;
            int top = y + rowHeight - h;
            if (has(item, Item.LAYOUT_VEXPAND)) {
                h = rowHeight;
                top = y;
            } else if (v == Item.LAYOUT_TOP) {
                top = y;
            } else if (v == Item.LAYOUT_VCENTER) {
                top = y + (rowHeight - h) / 2;
            }
            boxes[4 * i] = x;
            boxes[4 * i + 1] = top;
            boxes[4 * i + 3] = h;
            x += boxes[4 * i + 2] + GAP;
        }
        return y + rowHeight;
    }

    /** Gives shrunk items back up to their preferred width, the free space shared equally. */
    private static int growShrinkable(Vector items, int from, int to, int free, int[] boxes) {
        int count = 0;
        for (int i = from; i < to; ++i) {
            count += has((Item) items.elementAt(i), Item.LAYOUT_SHRINK) ? 1 : 0;
        }
        for (int i = from; i < to && free > 0; ++i) {
            Item item = (Item) items.elementAt(i);
            if (!has(item, Item.LAYOUT_SHRINK)) {
                continue;
            }
            int want = Math.max(0, item.getPreferredWidth() - boxes[4 * i + 2]);
            int give = Math.min(want, free / count);
            if (count == 1) {
                give = Math.min(want, free);
            }
            boxes[4 * i + 2] += give;
            free -= give;
            --count;
        }
        return free;
    }

    /** Shares the rest of the row equally among the expandable items. */
    private static int growExpandable(Vector items, int from, int to, int free, int[] boxes) {
        int count = 0;
        for (int i = from; i < to; ++i) {
            count += has((Item) items.elementAt(i), Item.LAYOUT_EXPAND) ? 1 : 0;
        }
        for (int i = from; i < to && free > 0 && count > 0; ++i) {
            if (has((Item) items.elementAt(i), Item.LAYOUT_EXPAND)) {
                int give = free / count;
                boxes[4 * i + 2] += give;
                free -= give;
                --count;
            }
        }
        return free;
    }

    int x(int index) {
        return boxes[4 * index];
    }

    int y(int index) {
        return boxes[4 * index + 1];
    }

    int width(int index) {
        return boxes[4 * index + 2];
    }

    int height(int index) {
        return boxes[4 * index + 3];
    }

    /** The item whose box holds the point, or -1. */
    int itemAt(int px, int py) {
        for (int i = 0; i < boxes.length / 4; ++i) {
            if (px >= x(i) && px < x(i) + width(i) && py >= y(i) && py < y(i) + height(i)) {
                return i;
            }
        }
        return -1;
    }
}
