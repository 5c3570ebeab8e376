package javax.microedition.lcdui;

/** A screen of editable text; the select key opens the input-method window on it. */
public class TextBox extends Screen {
    private static final boolean fieldFound = nativeInit();
    final TextComponent textComponent;
    private final TextModel model;

    public TextBox(String title, String text, int maxSize, int constraints) {
        textComponent = new TextComponent(text, maxSize, constraints, this);
        model = textComponent.model;
        setTitle(title);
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

    public void setTitle(String s) {
        super.setTitle(s);
    }

    public void setTicker(Ticker ticker) {
        super.setTicker(ticker);
    }

    void bodyKey(int kind, int keyCode, int action) {
        if (textComponent.selectKey(kind, action)) {
            return;
        }
        super.bodyKey(kind, keyCode, action);
    }

    private static native boolean nativeInit();

    /** The toolkit's text box over the body's width, at least as tall as the body. */
    int bodyContentHeight() {
        return textComponent.heightAt(Display.screenWidth());
    }

    void paintBody(Graphics g, int top, int width, int height) {
        textComponent.paint(g, 0, top - scrollY, width, Math.max(height, bodyContentHeight()), true);
    }
}
