import com.corvane.lcdui.SVGImage;
import java.io.IOException;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;
import jp.co.dovra.cldc.midp.lcdui.DecodeInterruptedException;

/**
 * Creates three images whose data asks the developer (error 7) and prints how each
 * creation ended ("name=outcome"), then draws the one that was created and prints "done".
 */
public class SvgQuestionMidlet extends MIDlet {
    private static final byte[] ASKING = "[Dummy SVG]\nwidth=40\nheight=20\nerror=7\n".getBytes();
    private SVGImage created;

    protected void startApp() {
        print("first", create());
        print("second", create());
        print("third", create());
        Display.getDisplay(this).setCurrent(new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0xFFFFFF);
                g.fillRect(0, 0, getWidth(), getHeight());
                if (created != null) {
                    System.out.println("drawn=" + created.drawImage(g, 10, 10));
                }
                System.out.println("done");
            }
        });
    }

    private String create() {
        try {
            SVGImage image = SVGImage.createImage(ASKING);
            if (created == null) {
                created = image;
            }
            return "created " + image.getViewportWidth() + "x" + image.getViewportHeight();
        } catch (DecodeInterruptedException e) {
            return "DecodeInterruptedException";
        } catch (IOException e) {
            return "IOException";
        } catch (OutOfMemoryError e) {
            return "OutOfMemoryError";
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
