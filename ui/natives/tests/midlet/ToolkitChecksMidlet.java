import com.corvane.util.ImageEncoder;
import com.corvane.util.JPEGImageEncoder;
import com.corvane.util.PNGImageEncoder;
import com.ombrel.security.SecurityManager;
import com.ombrel.wex.WexComponent;
import com.ombrel.wex.WexContainer;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Hands the toolkit's natives what an application could: graphics handles that are live,
 * stale (renewed screen graphics), forged or empty, and prints what each gives; asks for
 * the security manager the platform names; encodes an image on the handset's JPEG encoder.
 */
public class ToolkitChecksMidlet extends MIDlet {

    protected void startApp() {
        WexContainer c = new WexContainer(1);
        c.setSize(20, 10);
        int screen = WexComponent.getGraphics();
        draw("screen", c, screen);
        WexComponent.nativeUIGraphicsInit();
        draw("stale", c, screen);
        draw("forged", c, WexComponent.getGraphics() + 8);
        draw("high", c, 0x7FFFFFF0);
        draw("renewed", c, WexComponent.getGraphics());
        draw("none", c, -1);
        draw("zero", c, 0);
        font("font forged", c, screen);
        font("font high", c, 0x7FFFFFF0);
        System.out.println("security manager " + SecurityManager.getImplementationName() + " instance "
                + (SecurityManager.getInstance() != null));
        encode();
        System.out.println("checks done");
        notifyDestroyed();
    }

    private static void draw(String what, WexComponent c, int graphics) {
        try {
            c.show(graphics);
            c.paint(graphics);
            c.hide();
            System.out.println(what + " drawn");
        } catch (IllegalArgumentException e) {
            System.out.println(what + ": " + e.getMessage());
        }
    }

    private static void font(String what, WexComponent c, int font) {
        try {
            c.setFont(font);
            System.out.println(what + " set");
        } catch (IllegalArgumentException e) {
            System.out.println(what + ": " + e.getMessage());
        }
    }

    private static boolean near(int argb, int rgb) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = ((argb >> shift) & 0xFF) - ((rgb >> shift) & 0xFF);
            if (d < -24 || d > 24) {
                return false;
            }
        }
        return true;
    }

    // Red left half, blue right half, encoded under the 6 KB limit and decoded again.
    private static void encode() {
        Image source = Image.createImage(16, 8);
        Graphics g = source.getGraphics();
        g.setColor(0xFF0000);
        g.fillRect(0, 0, 8, 8);
        g.setColor(0x0000FF);
        g.fillRect(8, 0, 8, 8);
        JPEGImageEncoder encoder = new JPEGImageEncoder();
        try {
            encoder.setEncodeOption(50);
        } catch (IllegalArgumentException e) {
            System.out.println("option 50 refused");
        }
        encoder.setEncodeOption(6);
        byte[] jpeg = encoder.encodeOffscreen(source, 0, 0, 16, 8);
        System.out.println("jpeg " + Integer.toHexString(jpeg[0] & 0xFF) + Integer.toHexString(jpeg[1] & 0xFF)
                + " within 6 KB " + (jpeg.length <= 6144));
        Image back = Image.createImage(jpeg, 0, jpeg.length);
        int[] rgb = new int[16 * 8];
        back.getRGB(rgb, 0, 16, 0, 0, 16, 8);
        System.out.println("decoded " + back.getWidth() + "x" + back.getHeight() + " red " + near(rgb[3 * 16 + 2], 0xFF0000)
                + " blue " + near(rgb[3 * 16 + 13], 0x0000FF));
        encoder.dispose();
        try {
            encoder.encodeOffscreen(source, 0, 0, 16, 8);
        } catch (IllegalStateException e) {
            System.out.println("disposed: " + e.getMessage());
        }
        try {
            new PNGImageEncoder();
        } catch (IllegalStateException e) {
            System.out.println("png: " + e.getMessage());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
