package javax.microedition.lcdui;

/** Text that runs across a screen; kept by the displayables that show it. */
public class Ticker {
    private String string;

    public Ticker(String str) {
        setString(str);
    }

    public void setString(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        string = str;
    }

    public String getString() {
        return string;
    }
}
