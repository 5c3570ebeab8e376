import com.nuvix.util.ImageUtil;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Masks an image with files of the handset's data folders, as an application of the
 * handset's own library does, and prints what each gives.
 */
public class ToolkitMaskMidlet extends MIDlet {

    protected void startApp() {
        mask("/ms/mask.png");
        mask("/ms/text.png");
        mask("/ms/missing.png");
        mask("/ms/../outside.png");
        mask("/xx/mask.png");
        System.out.println("masks done");
        notifyDestroyed();
    }

    private static void mask(String name) {
        Image source = Image.createImage(3, 2);
        try {
            Image masked = ImageUtil.createMaskedImage(source, name);
            System.out.println("mask " + name + ": " + masked.getWidth() + "x" + masked.getHeight());
        } catch (RuntimeException e) {
            System.out.println("mask " + name + ": " + e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
