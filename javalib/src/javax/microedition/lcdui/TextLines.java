package javax.microedition.lcdui;

import java.util.Vector;

/**
 * Breaks a text into lines of a width in one font, as the toolkit's line breaker does:
 * a line ends after its line feed, or after the last space or full-width character
 * that fits; a word wider than the width is broken inside, one character at least.
 */
final class TextLines {
    private TextLines() {
    }

    private static boolean breaksAfter(char c) {
        return c == ' ' || c >= 0x3000;
    }

    /** Length of the line starting at start (its line feed included). */
    static int nextLine(Font font, String text, int start, int width) {
        int end = text.length();
        int feed = text.indexOf('\n', start);
        int lineEnd = feed < 0 ? end : feed;
        int fit = start;
        int w = 0;
        while (fit < lineEnd) {
            int cw = font.charWidth(text.charAt(fit));
            if (width >= 0 && w + cw > width) {
                break;
            }
            w += cw;
            ++fit;
        }
        if (fit == lineEnd) {
            return (feed < 0 ? lineEnd : feed + 1) - start;
        }
        if (text.charAt(fit) == ' ') {
            return fit + 1 - start;
        }
        for (int j = fit; j > start; --j) {
            if (breaksAfter(text.charAt(j - 1))) {
                return j - start;
            }
        }
        return fit > start ? fit - start : 1;
    }

    /** The lines of text, line feeds and trailing break spaces left out. */
    static String[] lines(Font font, String text, int width) {
        Vector out = new Vector();
        if (text != null) {
            int at = 0;
            while (at < text.length()) {
                int n = nextLine(font, text, at, width);
                int end = at + n;
                int shown = end;
                while (shown > at && (text.charAt(shown - 1) == '\n' || text.charAt(shown - 1) == ' ')) {
                    --shown;
                }
                out.addElement(text.substring(at, shown));
                at = end;
            }
        }
        String[] result = new String[out.size()];
        out.copyInto(result);
        return result;
    }

    /** Height of the text wrapped at width: one font height at least. */
    static int height(Font font, String text, int width) {
        int n = lines(font, text, width).length;
        return Math.max(1, n) * font.getHeight();
    }

    /** Width of the widest line at width. */
    static int width(Font font, String text, int width) {
        String[] l = lines(font, text, width);
        int widest = 0;
        for (int i = 0; i < l.length; ++i) {
            widest = Math.max(widest, font.stringWidth(l[i]));
        }
        return widest;
    }
}
