package javax.microedition.lcdui;

/** Editable text in a form, shown in a sunken box. */
public class TextField extends Item {
    public static final int ANY = 0;
    public static final int EMAILADDR = 1;
    public static final int NUMERIC = 2;
    public static final int PHONENUMBER = 3;
    public static final int URL = 4;
    public static final int DECIMAL = 5;
    public static final int PASSWORD = 0x10000;
    public static final int UNEDITABLE = 0x20000;
    public static final int SENSITIVE = 0x40000;
    public static final int NON_PREDICTIVE = 0x80000;
    public static final int INITIAL_CAPS_WORD = 0x100000;
    public static final int INITIAL_CAPS_SENTENCE = 0x200000;
    public static final int CONSTRAINT_MASK = 0xFFFF;

    private static final boolean fieldFound = nativeInit();
    final TextComponent textComponent;
    private final TextModel model;

    public TextField(String label, String text, int maxSize, int constraints) {
        super(label);
        textComponent = new TextComponent(text, maxSize, constraints, this);
        model = textComponent.model;
    }

    public String getString() {
        return model.getString();
    }

    public void setString(String text) {
        textComponent.setString(text);
    }

    public int getChars(char[] data) {
        return model.getChars(data);
    }

    public void setChars(char[] data, int offset, int length) {
        textComponent.setChars(data, offset, length);
    }

    public void insert(String src, int position) {
        textComponent.insert(src, position);
    }

    public void insert(char[] data, int offset, int length, int position) {
        textComponent.insert(data, offset, length, position);
    }

    public void delete(int offset, int length) {
        textComponent.delete(offset, length);
    }

    public int getMaxSize() {
        return model.getMaxSize();
    }

    public int setMaxSize(int maxSize) {
        return textComponent.setMaxSize(maxSize);
    }

    public int size() {
        return model.size();
    }

    public int getCaretPosition() {
        return model.getCaretPosition();
    }

    public void setConstraints(int constraints) {
        textComponent.setConstraints(constraints);
    }

    public int getConstraints() {
        return model.getConstraints();
    }

    public void setInitialInputMode(String characterSubset) {
    }

    public void setLabel(String label) {
        super.setLabel(label);
    }

    /** The select key opens the input-method window on the field. */
    boolean keyEvent(int kind, int keyCode, int action) {
        if (textComponent.selectKey(kind, action)) {
            return true;
        }
        return super.keyEvent(kind, keyCode, action);
    }

    private static native boolean nativeInit();

    boolean isFocusable() {
        return true;
    }

    int contentWidth() {
        return Display.screenWidth() - 2 * Form.MARGIN;
    }

    int contentHeight(int width) {
        return textComponent.heightAt(width);
    }

    void paintContent(Graphics g, int x, int y, int w, int h, boolean focused) {
        textComponent.paint(g, x, y, w, h, focused);
    }
}
