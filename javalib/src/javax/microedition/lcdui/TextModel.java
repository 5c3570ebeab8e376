package javax.microedition.lcdui;

/**
 * The text, maximum size and constraints shared by TextField and TextBox, with the
 * checks MIDP asks for: a size above 0, a text no longer than the maximum, constraints
 * of a known kind and a numeric text where the kind asks for one. Entering text with
 * the keys is the input method's.
 */
final class TextModel {
    private static final int MODIFIERS = 0x3F0000;
    private StringBuffer text = new StringBuffer();
    private int maxSize;
    private int constraints;
    private int caret;

    TextModel(String text, int maxSize, int constraints) {
        setMaxSize(maxSize);
        setConstraints(constraints);
        setString(text);
    }

    private static void checkConstraints(int constraints) {
        int kind = constraints & TextField.CONSTRAINT_MASK;
        if (kind < TextField.ANY || kind > TextField.DECIMAL || (constraints & ~(TextField.CONSTRAINT_MASK | MODIFIERS)) != 0) {
            throw new IllegalArgumentException();
        }
    }

    private boolean fits(String s) {
        int kind = constraints & TextField.CONSTRAINT_MASK;
        if (s.length() == 0) {
            return true;
        }
        if (kind == TextField.NUMERIC) {
            int start = s.charAt(0) == '-' ? 1 : 0;
            if (start == s.length()) {
                return s.length() == 1;
            }
            for (int i = start; i < s.length(); ++i) {
                if (s.charAt(i) < '0' || s.charAt(i) > '9') {
                    return false;
                }
            }
        } else if (kind == TextField.DECIMAL) {
            boolean dot = false;
            for (int i = 0; i < s.length(); ++i) {
                char c = s.charAt(i);
                if (c == '-' && i == 0) {
                    continue;
                }
                if (c == '.' && !dot) {
                    dot = true;
                    continue;
                }
                if (c < '0' || c > '9') {
                    return false;
                }
            }
        }
        return true;
    }

    String getString() {
        return text.toString();
    }

    void setString(String s) {
        String next = s == null ? "" : s;
        if (next.length() > maxSize || !fits(next)) {
            throw new IllegalArgumentException();
        }
        text = new StringBuffer(next);
        caret = next.length();
    }

    int getChars(char[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (data.length < text.length()) {
            throw new ArrayIndexOutOfBoundsException();
        }
        text.getChars(0, text.length(), data, 0);
        return text.length();
    }

    void setChars(char[] data, int offset, int length) {
        if (data == null) {
            setString(null);
            return;
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        setString(new String(data, offset, length));
    }

    void insert(String src, int position) {
        if (src == null) {
            throw new NullPointerException();
        }
        int at = Math.max(0, Math.min(position, text.length()));
        StringBuffer next = new StringBuffer(text.toString());
        next.insert(at, src);
        setString(next.toString());
        caret = at + src.length();
    }

    void insert(char[] data, int offset, int length, int position) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || length < 0 || offset > data.length - length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        insert(new String(data, offset, length), position);
    }

    void delete(int offset, int length) {
        if (offset < 0 || length < 0 || offset > text.length() - length) {
            throw new StringIndexOutOfBoundsException();
        }
        String s = text.toString();
        setString(s.substring(0, offset) + s.substring(offset + length));
        caret = offset;
    }

    int getMaxSize() {
        return maxSize;
    }

    int setMaxSize(int max) {
        if (max <= 0) {
            throw new IllegalArgumentException();
        }
        if (text.length() > max) {
            String cut = text.toString().substring(0, max);
            if (!fits(cut)) {
                throw new IllegalArgumentException();
            }
            text = new StringBuffer(cut);
            caret = Math.min(caret, max);
        }
        maxSize = max;
        return max;
    }

    int size() {
        return text.length();
    }

    int getCaretPosition() {
        return caret;
    }

    void setConstraints(int c) {
        checkConstraints(c);
        constraints = c;
        if (!fits(text.toString())) {
            text = new StringBuffer();
            caret = 0;
        }
    }

    int getConstraints() {
        return constraints;
    }
}
