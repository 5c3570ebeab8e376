import com.corvane.lcdui.SVGImage;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * Tries the SVG image class as applications do: looks for it by name, then creates an
 * image twice from data that would ask the developer (error 7), and prints how each try
 * ended ("name=outcome"); then shows a white canvas and prints "done".
 */
public class SvgQuestionMidlet extends MIDlet {
    private static final byte[] ASKING = "[Dummy SVG]\nwidth=40\nheight=20\nerror=7\n".getBytes();

    protected void startApp() {
        try {
            Class.forName("com.corvane.lcdui.SVGImage");
            print("forName", "found");
        } catch (Throwable e) {
            print("forName", e.getClass().getName());
        }
        print("first", create());
        print("second", create());
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
                System.out.println("done");
            }
        });
    }

    private String create() {
        try {
            SVGImage image = SVGImage.createImage(ASKING);
            return "created " + image.getViewportWidth() + "x" + image.getViewportHeight();
        } catch (Throwable e) {
            return e.getClass().getName() + " " + e.getMessage();
        }
    }

    private static void print(String name, String value) {
        System.out.println(name + "=" + value);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
