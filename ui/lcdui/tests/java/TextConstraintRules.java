import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;

/**
 * The input constraints of TextField and TextBox on text the application sets: each text
 * of the table is given through the constructor, setString, insert and setChars, to a
 * field and to a box, and must be taken exactly or refused with IllegalArgumentException.
 */
public class TextConstraintRules {
    static final Object[][] CASES = {
        {new Integer(TextField.DECIMAL), "-.", Boolean.FALSE},
        {new Integer(TextField.DECIMAL), ".", Boolean.FALSE},
        {new Integer(TextField.DECIMAL), "1.2.3", Boolean.FALSE},
        {new Integer(TextField.DECIMAL), "1-2", Boolean.FALSE},
        {new Integer(TextField.DECIMAL), "1e5", Boolean.FALSE},
        {new Integer(TextField.DECIMAL), "-", Boolean.TRUE},
        {new Integer(TextField.DECIMAL), "1.", Boolean.TRUE},
        {new Integer(TextField.DECIMAL), ".5", Boolean.TRUE},
        {new Integer(TextField.DECIMAL), "-0.25", Boolean.TRUE},
        {new Integer(TextField.DECIMAL), "", Boolean.TRUE},
        {new Integer(TextField.NUMERIC), "1-2", Boolean.FALSE},
        {new Integer(TextField.NUMERIC), "12a", Boolean.FALSE},
        {new Integer(TextField.NUMERIC), "1.5", Boolean.FALSE},
        {new Integer(TextField.NUMERIC), "-12", Boolean.TRUE},
        {new Integer(TextField.NUMERIC), "-", Boolean.TRUE},
        {new Integer(TextField.PHONENUMBER), "03 1234", Boolean.FALSE},
        {new Integer(TextField.PHONENUMBER), "12p", Boolean.FALSE},
        {new Integer(TextField.PHONENUMBER), "1.2", Boolean.FALSE},
        {new Integer(TextField.PHONENUMBER), "+81(3)1234-5678,P#*", Boolean.TRUE},
        {new Integer(TextField.EMAILADDR), "a\nb@c.jp", Boolean.FALSE},
        {new Integer(TextField.EMAILADDR), "\uFF71@c.jp", Boolean.FALSE},
        {new Integer(TextField.EMAILADDR), "\uE001@c.jp", Boolean.FALSE},
        {new Integer(TextField.EMAILADDR), "a\u00A0b@c.jp", Boolean.FALSE},
        {new Integer(TextField.EMAILADDR), "\uE55E", Boolean.FALSE},
        {new Integer(TextField.EMAILADDR), "a.b+c@d.jp", Boolean.TRUE},
        {new Integer(TextField.EMAILADDR), "\uE05F\uE100\uFF60\uFFA0", Boolean.TRUE},
        {new Integer(TextField.URL), "http://a.jp/\r", Boolean.FALSE},
        {new Integer(TextField.URL), "http://a.jp/\n", Boolean.FALSE},
        {new Integer(TextField.URL), "http://a.jp/?q=1&r=\u3042", Boolean.TRUE},
        {new Integer(TextField.ANY), "a\r\nb\u00A0\uFF71\uE001", Boolean.TRUE},
        {new Integer(TextField.DECIMAL | TextField.PASSWORD), ".", Boolean.FALSE},
        {new Integer(TextField.PHONENUMBER | TextField.UNEDITABLE), "12p", Boolean.FALSE},
    };

    static final String[] WAYS = {"constructor", "setString", "insert", "setChars"};

    /** The text the component holds after the way of setting it; throws when it refuses. */
    static String set(boolean box, int way, int constraints, String text) {
        String start = way == 0 ? text : "";
        if (box) {
            TextBox b = new TextBox("Text", start, 50, constraints);
            if (way == 1) b.setString(text);
            if (way == 2) b.insert(text, 0);
            if (way == 3) b.setChars(text.toCharArray(), 0, text.length());
            return b.getString();
        }
        TextField f = new TextField("Text", start, 50, constraints);
        if (way == 1) f.setString(text);
        if (way == 2) f.insert(text, 0);
        if (way == 3) f.setChars(text.toCharArray(), 0, text.length());
        return f.getString();
    }

    public static void main(String[] args) {
        int cases = 0;
        int wrong = 0;
        for (int i = 0; i < CASES.length; ++i) {
            int constraints = ((Integer) CASES[i][0]).intValue();
            String text = (String) CASES[i][1];
            boolean accepted = ((Boolean) CASES[i][2]).booleanValue();
            for (int b = 0; b < 2; ++b) {
                for (int way = 0; way < WAYS.length; ++way) {
                    ++cases;
                    String result;
                    try {
                        String held = set(b == 1, way, constraints, text);
                        result = held.equals(text) ? "taken" : "changed";
                    } catch (IllegalArgumentException e) {
                        result = "refused";
                    }
                    if (!result.equals(accepted ? "taken" : "refused")) {
                        ++wrong;
                        System.out.println((b == 1 ? "TextBox " : "TextField ") + WAYS[way] + " case " + i + ": "
                                + result);
                    }
                }
            }
        }
        System.out.println("text constraints: " + cases + " cases, " + wrong + " wrong");
    }
}
